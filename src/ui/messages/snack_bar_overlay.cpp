/*
 * Queues user messages and shows them one after another in a floating bar placed over the bottom
 * of the window. A new message starts at once when the bar is free and otherwise waits in m_queue.
 * The timer, the close button and a swipe all end in dismiss(), which frees m_current and lets
 * showNext() take the next message or hide the bar. m_current is what marks the bar as busy, so it
 * has to be set and reset together with the queue steps.
 */
#include "ui/messages/snack_bar_overlay.h"

#include "core/async/pauses.h"
#include "ui/kit/outline_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/colors_helpers.h"
#include "ui/theme/design_scale.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace corvane {

namespace {

OutlineIcon iconOf(SnackBarType type) {
    switch (type) {
    case SnackBarType::alert:
        return OutlineIcon::warning;
    case SnackBarType::danger:
        return OutlineIcon::close;
    case SnackBarType::success:
        return OutlineIcon::check;
    case SnackBarType::info:
        break;
    }
    // Info leaves the switch and shares this return with values outside the enum, so there is an
    // icon for any input.
    return OutlineIcon::info;
}

} // namespace

SnackBarOverlay::SnackBarOverlay(QWidget *window)
    : QFrame(window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_window(window)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
    , m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("snackBarOverlay"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 8, 10);
    layout->setSpacing(5);
    m_icon->setFixedSize(22, 22);
    layout->addWidget(m_icon);
    m_text->setWordWrap(true);
    m_text->setObjectName(QStringLiteral("snackBarText"));
    layout->addWidget(m_text, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("snackBarClose"));
    close->setAutoRaise(true);
    close->setIcon(OutlineIcons::icon(OutlineIcon::close, Qt::white, 18));
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &SnackBarOverlay::dismiss);
    layout->addWidget(close);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SnackBarOverlay::dismiss);
    // Watching the window is how the bar follows its moves and resizes, since a separate tool
    // window is not moved along by a layout.
    if (m_window)
        m_window->installEventFilter(this);
    hide();
}

// This overload hides QWidget::show(), which is why the frame itself is shown and hidden through
// QFrame:: elsewhere in the class.
void SnackBarOverlay::show(const UserMessage &message) {
    m_queue.enqueue(message);
    if (!m_current)
        showNext();
}

QString SnackBarOverlay::shownText() const {
    return m_text->text();
}

int SnackBarOverlay::widthFor(int windowWidth) {
    const int scaled = qRound(400.0 * windowWidth / DesignScale::kDesignSize.width());
    // A window exactly as wide as the design gives 400, which is raised to 500; one twice as wide
    // gives 800, which is lowered to 700.
    return std::clamp(scaled, 500, 700);
}

// Lays the text out line by line as the label would wrap it. With maxLines 2, the first line is
// kept as it is and everything from the start of the second is squeezed into one elided line. A
// limit or width below 1 returns the text uncut.
QString SnackBarOverlay::elideToLines(const QString &text, const QFont &font, int width, int maxLines) {
    if (maxLines < 1 || width < 1)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int shown = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's length is read, because it decides where the
        // line breaks.
        line.setLineWidth(width);
        if (shown == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            // If the rest fits, elidedText() returns it without an ellipsis. simplified() turns
            // line breaks inside it into spaces so it stays on one line.
            lines.append(QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        ++shown;
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

void SnackBarOverlay::showNext() {
    if (m_queue.isEmpty()) {
        // Queue drained: clearing m_current makes the next show() start straight away instead of
        // waiting for a timeout.
        m_current.reset();
        QFrame::hide();
        emit messageHidden();
        return;
    }
    m_current = m_queue.dequeue();
    const UserMessage &message = *m_current;
    m_background = ColorsHelpers::getColorNavbar(message.type);
    const QColor foreground = ColorsHelpers::contrastColor(m_background, AppTheme::isDark() ? 60 : 0);
    m_icon->setVisible(message.withIcon);
    m_icon->setPixmap(OutlineIcons::pixmap(iconOf(message.type), 22, foreground, devicePixelRatioF()));
    QFont font(QStringLiteral("poppins_medium"));
    font.setPixelSize(13);
    m_text->setFont(font);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, foreground);
    m_text->setPalette(palette);
    const int width = widthFor(m_window ? m_window->width() : DesignScale::kDesignSize.width());
    setFixedWidth(width);
    // What the margins (16 and 8), the spacing (5), the icon with its spacing (22 + 5) and 30 for
    // the close button leave for text. A 500 wide bar gives 414 with an icon and 441 without. Keep
    // these numbers in step with the constructor's layout.
    const int textWidth = width - 16 - 8 - 5 - (message.withIcon ? 22 + 5 : 0) - 30;
    m_text->setText(elideToLines(message.text, font, textWidth, message.maxLines));
    // The size has to be settled before place(), which centres by width() and measures up from the
    // bottom by height().
    adjustSize();
    place();
    QFrame::show();
    raise();
    // The background colour is painted by hand, so a message of the same size but another type
    // needs this repaint.
    update();
    m_timer->start(Pauses::scaled(std::chrono::milliseconds(kShownMs)));
    emit messageShown(message);
}

void SnackBarOverlay::dismiss() {
    m_timer->stop();
    // With nothing on show this is a no-op, so messageHidden is not emitted a second time.
    if (!m_current)
        return;
    m_current.reset();
    showNext();
}

void SnackBarOverlay::place() {
    if (!m_window)
        return;
    // For a window at (100, 100) of 1000 x 800 and a bar of 500 x 50, x is 100 + 250 = 350 and y
    // is 100 + 800 - 50 - 24 = 826.
    const QRect frame = m_window->geometry();
    const int x = frame.x() + (frame.width() - width()) / 2;
    const int y = frame.y() + frame.height() - height() - 24;
    move(x, y);
}

bool SnackBarOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && isVisible()) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            place();
    }
    // Only the frame is hidden here: m_current, the queue and the running timer are left as they
    // are.
    if (watched == m_window && event->type() == QEvent::Hide)
        QFrame::hide();
    return QFrame::eventFilter(watched, event);
}

void SnackBarOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The window background is translucent, so this rounded shape is all there is behind the text.
    // The half-pixel inset keeps its smoothed edge inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, m_background);
}

void SnackBarOverlay::mousePressEvent(QMouseEvent *event) {
    m_pressX = int(event->position().x());
    QFrame::mousePressEvent(event);
}

void SnackBarOverlay::mouseReleaseEvent(QMouseEvent *event) {
    // A horizontal swipe of a third of the width dismisses the message.
    if (m_pressX >= 0 && std::abs(int(event->position().x()) - m_pressX) > width() / 3)
        dismiss();
    // -1 means no press is pending, so a release without its own press cannot count as a swipe.
    m_pressX = -1;
    QFrame::mouseReleaseEvent(event);
}

} // namespace corvane
