/*
 * Builds a check box row and handles its input. A click or the space key on the square calls
 * InputCheckBox::toggle, which changes the value held there, repaints the square and then tells
 * the callback. The constructor decides once between square and spinner.
 */
#include "ui/kit/input_check_box.h"

#include "ui/kit/app_text_label.h"
#include "ui/kit/blocked_widget.h"
#include "ui/kit/info_icon.h"
#include "ui/kit/outline_icons.h"
#include "ui/kit/spinner.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/sys_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {

// Holds no checked state: painting reads the value and colour from the owner, so the owner has to
// call update() after a change.
class CheckSquare : public QWidget {
public:
    explicit CheckSquare(InputCheckBox *owner)
        : QWidget(owner)
        , m_owner(owner) {
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 6 leaves an 18 px box inside the 30 px widget, whose whole area takes
        // clicks.
        const QRectF box = QRectF(rect()).adjusted(6, 6, -6, -6);
        QPainterPath shape;
        shape.addRoundedRect(box, 3, 3);
        const QColor active = m_owner->activeColor();
        if (m_owner->value()) {
            painter.fillPath(shape, active);
            OutlineIcons::paint(painter, box.adjusted(1, 1, -1, -1), OutlineIcon::check, AppTheme::current().checkMark);
        } else {
            painter.strokePath(shape, QPen(AppTheme::current().iconColor, 2));
        }
        if (hasFocus())
            painter.strokePath(shape, QPen(active, 1, Qt::DotLine));
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Qt sends the release to the widget that got the press, even when the pointer has left
        // it; the position check lets the user drag away to cancel.
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
            m_owner->toggle();
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Space)
            m_owner->toggle();
        else
            QWidget::keyPressEvent(event);
    }

private:
    InputCheckBox *m_owner;
};

} // namespace

InputCheckBox::InputCheckBox(std::function<void(bool)> onChanged, const QString &label, bool value,
                             const CheckBoxOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_onChanged(std::move(onChanged))
    , m_options(options)
    , m_value(value) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Just one of m_spinner and m_box gets created, so the other stays null and users of box() or
    // spinner() must allow for that.
    if (options.isLoading) {
        auto *holder = new QWidget(row);
        holder->setFixedSize(30, 30);
        m_spinner = new Spinner(20, 2, holder);
        // An offset of 5 centres a 20 px spinner in the 30 px holder, (30 - 20) / 2.
        m_spinner->move(5, 5);
        layout->addWidget(holder);
    } else {
        m_box = new CheckSquare(this);
        layout->addWidget(m_box);
    }
    layout->addWidget(new AppTextLabel(SysText::textButton(label), row), 0, Qt::AlignVCenter);
    if (!options.description.isEmpty()) {
        layout->addSpacing(10);
        m_info = new InfoIcon(options.description, 22, AppTheme::current().iconColor, row);
        layout->addWidget(m_info);
    }
    layout->addStretch();
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_blocker = new BlockedWidget(!options.enable, row, this);
    outer->addWidget(m_blocker);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void InputCheckBox::setValue(bool value) {
    m_value = value;
    // There is no square to repaint while loading, but the value is still stored.
    if (m_box)
        m_box->update();
}

void InputCheckBox::toggle() {
    // Checked here as well because toggle is public and can be called without going through the
    // square.
    if (!m_options.enable || m_options.isLoading)
        return;
    // The value changes before the callback runs, so value() already gives the new state there.
    // setValue itself does not notify, so calling it from the callback cannot loop.
    setValue(!m_value);
    if (m_onChanged)
        m_onChanged(m_value);
}

} // namespace corvane
