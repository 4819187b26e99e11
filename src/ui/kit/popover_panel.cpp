/*
 * Floats a content widget over the window of its anchor, as a child of that window, so it is
 * placed in window coordinates. showAt sizes, places and shows the panel, then installs it as a
 * filter on the whole application. That filter hides it on Escape or a press elsewhere in the
 * window, and hideEvent removes the filter again and emits hidden.
 */
#include "ui/kit/popover_panel.h"

#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace corvane {

namespace {
constexpr int kGap = 6;
}

PopoverPanel::PopoverPanel(QWidget *anchor)
    : QFrame(anchor->window())
    , m_anchor(anchor) {
    setObjectName(QStringLiteral("popoverPanel"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, AppTheme::current().scaffoldBackground);
    setPalette(p);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 51)); // black at 20 %, blur 4, offset (0, 2)
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);
    setLayout(new QVBoxLayout);
    layout()->setContentsMargins(1, 1, 1, 1);
    // An explicit hide keeps the panel from appearing along with its parent when the window itself
    // is shown later.
    hide();
}

PopoverPanel::~PopoverPanel() {
    // Destroying a visible panel does not run its hideEvent override, so the filter is removed
    // here as well; removing one that is not installed does nothing.
    qApp->removeEventFilter(this);
}

void PopoverPanel::setContent(QWidget *content) {
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    // The layout makes the content a child of the panel, which then owns it.
    if (content)
        layout()->addWidget(content);
}

PopoverPanel::Direction PopoverPanel::directionFor(int windowHeight, int anchorTop) {
    if (windowHeight > 500)
        return anchorTop > windowHeight / 2.0 ? Direction::above : Direction::below;
    return Direction::above;
}

void PopoverPanel::showAt(Direction direction) {
    m_direction = direction;
    adjustSize();
    place();
    show();
    raise();
    setFocus();
    // Calling showAt again while shown does not double the filter, as Qt keeps one entry per
    // filter object.
    qApp->installEventFilter(this);
}

void PopoverPanel::place() {
    if (!m_anchor || !parentWidget())
        return;
    const QWidget *window = parentWidget();
    const QPoint anchorTopLeft = m_anchor->mapTo(window, QPoint(0, 0));
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    int x = anchorTopLeft.x() + m_anchor->width() / 2 - size.width() / 2;
    // The inner max keeps the upper bound from falling below 4, which std::clamp requires. In an
    // 800 px window a 200 px panel can start at 596 at most; a panel wider than the window starts
    // at 4.
    x = std::clamp(x, 4, std::max(4, window->width() - size.width() - 4));
    int y = m_direction == Direction::below ? anchorTopLeft.y() + m_anchor->height() + kGap
                                            : anchorTopLeft.y() - kGap - size.height();
    y = std::clamp(y, 4, std::max(4, window->height() - size.height() - 4));
    setGeometry(x, y, size.width(), size.height());
}

bool PopoverPanel::eventFilter(QObject *watched, QEvent *event) {
    if (!isVisible())
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        hide();
        return true; // consumed: the page stays
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool inside = widget && (widget == this || isAncestorOf(widget));
        // Presses on the anchor are left alone so that its own click handling can decide whether
        // to close the panel. The window check below also spares presses in other windows, such as
        // dialogs.
        const bool onAnchor = widget && m_anchor && (widget == m_anchor || m_anchor->isAncestorOf(widget));
        if (!inside && !onAnchor && widget && widget->window() == window()) {
            hide();
        }
    }
    // An outside press is passed on, so it still reaches the control that was pressed.
    return QFrame::eventFilter(watched, event);
}

void PopoverPanel::hideEvent(QHideEvent *event) {
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
    emit hidden();
}

} // namespace corvane
