/*
 * Shows a label, a painted switch and an optional information icon in a row that wraps when
 * narrow. A click or the space key on the switch calls InputSwitch::toggle, which updates the
 * value and reports it through the options' callback. Painting reads the value from the
 * InputSwitch, while the colours are worked out once, in its constructor.
 */
#include "ui/kit/input_switch.h"

#include "ui/kit/app_text_label.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/info_icon.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/sys_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Size, cursor and focus policy are taken once, on construction, whereas the value and the dimming
// are read from the owner at each paint.
class SwitchToggle : public QWidget {
public:
    explicit SwitchToggle(InputSwitch *owner)
        : QWidget(owner)
        , m_owner(owner) {
        const double scale = InputSwitch::switchScale(DesignScale::textScale());
        setFixedSize(static_cast<int>(std::lround(52 * scale)), 25);
        setCursor(owner->isInteractive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(owner->isInteractive() ? Qt::StrongFocus : Qt::NoFocus);
    }

    // Filled in by the InputSwitch constructor right after creation, before the first paint.
    SwitchLook look;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!m_owner->isInteractive())
            painter.setOpacity(0.38);
        // Recovers the scale from the rounded width, 52 being the width at scale 1, so the drawing
        // fits the real pixels.
        const double scale = width() / 52.0;
        const double trackHeight = 32 * scale;
        const QRectF track(1, (height() - trackHeight) / 2 + 0.5, width() - 2, trackHeight - 1);
        QPainterPath shape;
        shape.addRoundedRect(track, track.height() / 2, track.height() / 2);
        const bool on = m_owner->value();
        painter.fillPath(shape, on ? look.trackOn : look.trackOff);
        const QColor outline = on ? look.outlineOn : look.outlineOff;
        // A transparent outline means none, so the stroke is skipped.
        if (outline.alpha() > 0)
            painter.strokePath(shape, QPen(outline, 2 * scale));
        const double thumb = (on ? 24 : 16) * scale;
        // The thumb's centre lies half a track height from the end, the centre of the rounded cap.
        // At scale 1 the track runs from 1 to 51 and is 31 high, so the centre is at 35.5 when on
        // and 16.5 when off.
        const double cx = on ? track.right() - track.height() / 2 : track.left() + track.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(on ? look.thumbOn : look.thumbOff);
        painter.drawEllipse(QPointF(cx, track.center().y()), thumb / 2, thumb / 2);
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(look.trackOn, 1, Qt::DotLine));
            painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), track.height() / 2, track.height() / 2);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // A release outside the switch cancels the click.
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
    InputSwitch *m_owner;
};

} // namespace

double InputSwitch::switchScale(double textScale) {
    // The switch stays between 80 % and full size: a text scale of 0.45 gives 0.9, and 0.5 or more
    // gives 1.
    return std::clamp(2 * textScale, 0.8, 1.0);
}

SwitchLook InputSwitch::lookFor(const SwitchOptions &options, bool dark) {
    SwitchLook look;
    look.trackOn = options.activeColor;
    look.thumbOn = QColor(Qt::white);
    look.trackOff = dark ? QColor::fromRgba(0xFF36343B) : QColor::fromRgba(0xFFE6E0E9);
    look.thumbOff = dark ? QColor::fromRgba(0xFF938F99) : QColor::fromRgba(0xFF79747E);
    look.outlineOn = QColor(Qt::transparent);
    // Uses the thumb colour just chosen for the theme, so it has to follow that line.
    look.outlineOff = look.thumbOff;
    // This option is separate from the dark argument and overrides the colours above, activeColor
    // included; only the white thumbOn remains.
    if (options.isModeDark) {
        look.thumbOff = QColor::fromRgba(0xFFFFC107); // amber
        look.trackOff = QColor::fromRgba(0xFF90CAF9);
        look.trackOn = AppColors::black(54);
        look.outlineOn = AppColors::white(30);
        look.outlineOff = QColor(Qt::transparent);
    }
    return look;
}

InputSwitch::InputSwitch(const QString &label, bool value, const SwitchOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_value(value) {
    // No margin, 8 px between items and 4 px between lines; items appear in the order they are
    // added.
    auto *flow = new FlowLayout(this, 0, 8, 4);
    flow->addWidget(new AppTextLabel(SysText::listileTile(label, {.fontSize = 12.5}), this));
    auto *toggle = new SwitchToggle(this);
    toggle->look = lookFor(options, AppTheme::isDark());
    m_toggle = toggle;
    flow->addWidget(toggle);
    if (!options.description.isEmpty()) {
        const double factor = DesignScale::textScale();
        // The tooltip width follows the text scale within 300 to 450: a factor of 0.8 gives 400,
        // and 1.0 would give 500 but stops at 450.
        const int maxWidth = static_cast<int>(std::clamp(500 * factor, 300.0, 450.0));
        m_info = new InfoIcon(options.description, 22, AppColors::grisPalido, this, maxWidth);
        flow->addWidget(m_info);
    }
}

void InputSwitch::setValue(bool value) {
    // Does not call onChanged, so code can set the value without being notified of its own change.
    m_value = value;
    m_toggle->update();
}

void InputSwitch::toggle() {
    // Without a callback the switch is read-only and keeps its value.
    if (!m_options.onChanged)
        return;
    // Set first, so that the callback already finds the new value in the switch.
    setValue(!m_value);
    m_options.onChanged(m_value);
}

} // namespace corvane
