/*
 * Paints and runs a push button whose whole appearance comes from one look value. Setting the look
 * or the press action stores it and then resynchronises the tooltip, font, cursor, focus policy
 * and spinner, so the stored state must not be changed without that step. A single test decides
 * whether presses count, and the mouse, key, click and hover drawing code all consult it. The size
 * hints and the painting share the same content and padding helpers, which keeps the measured room
 * and the drawn row in agreement.
 */
#include "ui/kit/kit_button.h"

#include "ui/kit/spinner.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace corvane {

namespace {
constexpr double kSpinnerSize = 20;
constexpr double kSpinnerStroke = 2;
} // namespace

KitButton::KitButton(ButtonLook look, std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent)
    , m_onPressed(std::move(onPressed))
    , m_spin(new QVariantAnimation(this)) {
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    // Loops until stopped; each turn takes one second and every step repaints the button at the
    // new angle.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
    // Tested again here because click() called from code emits this signal without passing through
    // the mouse and key handlers.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (acceptsPress() && m_onPressed)
            m_onPressed();
    });
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Comes last, since synchronising the state uses the animation created above.
    setLook(std::move(look));
}

void KitButton::setLook(ButtonLook look) {
    m_look = std::move(look);
    syncState();
}

void KitButton::setPressAction(std::function<void()> onPressed) {
    m_onPressed = std::move(onPressed);
    syncState();
}

bool KitButton::acceptsPress() const {
    return m_look.pressable && !m_look.absorbsInput && m_onPressed != nullptr;
}

void KitButton::syncState() {
    setToolTip(m_look.tooltip);
    // Painting takes its label from the look, not from this text. A button without a visible label
    // still gets its tooltip as text, which accessibility tools can read.
    setText(m_look.showLabel ? m_look.label : m_look.tooltip);
    setFocusPolicy(acceptsPress() ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(acceptsPress() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFont(m_look.labelStyle.font());
    if (m_look.fixedSize)
        setFixedSize(m_look.fixedSize->toSize());
    // A hidden button does not animate; showEvent starts the spinner later. Starting an animation
    // that is already running has no effect, so a new look does not make the arc jump back.
    if (m_look.showSpinner && isVisible())
        m_spin->start();
    else
        m_spin->stop();
    updateGeometry();
    update();
}

// Passing 0 gives the width of the fixed parts alone, which paintEvent uses to find the room left
// for the label. The gaps count whenever their icon or spinner is shown, even if no label follows.
double KitButton::contentWidth(double labelWidth) const {
    double width = 0;
    if (m_look.showIconSlot)
        width += m_look.iconSize + m_look.gapAfterIcon;
    if (m_look.showSpinner)
        width += kSpinnerSize + m_look.gapAfterSpinner;
    if (m_look.showLabel)
        width += labelWidth;
    return width;
}

double KitButton::contentHeight() const {
    double height = 0;
    if (m_look.showIconSlot)
        height = std::max(height, m_look.iconSize);
    if (m_look.showSpinner)
        height = std::max(height, kSpinnerSize);
    if (m_look.showLabel)
        height = std::max(height, QFontMetricsF(m_look.labelStyle.font()).height());
    return height;
}

// Uses the natural height rather than the widget's current one, so the hints and the painting get
// the same padding. With padHor 4, radius 20 and a height of 36 the result is max(4, min(20, 18) /
// 2) = 9.
double KitButton::padSide() const {
    if (!m_look.showLabel || m_look.round)
        return m_look.padHor;
    // A label keeps clear of the rounded ends: half the corner radius at least.
    const double height = std::max(2 * m_look.padVer + contentHeight(), m_look.minimumSize.height());
    return std::max(m_look.padHor, std::min(m_look.radius, height / 2) / 2);
}

QSize KitButton::sizeHint() const {
    if (m_look.fixedSize)
        return m_look.fixedSize->toSize();
    const double label = m_look.showLabel ? QFontMetricsF(m_look.labelStyle.font()).horizontalAdvance(m_look.label) : 0;
    // Rounding up and adding a pixel keeps the label from being elided at exactly the hinted size.
    const double width = 2 * padSide() + contentWidth(std::ceil(label) + 1);
    const double height = 2 * m_look.padVer + contentHeight();
    return {static_cast<int>(std::ceil(std::max(width, m_look.minimumSize.width()))),
            static_cast<int>(std::ceil(std::max(height, m_look.minimumSize.height())))};
}

QSize KitButton::minimumSizeHint() const {
    if (m_look.fixedSize)
        return m_look.fixedSize->toSize();
    // A label can shrink to the width of three ellipses, so a tight layout elides the text instead
    // of refusing to narrow the button.
    const double ellipsis = QFontMetricsF(m_look.labelStyle.font()).horizontalAdvance(QStringLiteral("…"));
    const double width = 2 * padSide() + contentWidth(m_look.showLabel ? ellipsis * 3 : 0);
    return {static_cast<int>(std::ceil(std::max(width, m_look.minimumSize.width()))), sizeHint().height()};
}

void KitButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_look.opacity);

    const QRectF box = QRectF(rect());
    QPainterPath shape;
    if (m_look.round) {
        shape.addEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        // Limits the radius to half the height, so an oversized value gives a pill shape: 100 on a
        // height of 36 becomes 18.
        const double radius = std::min(m_look.radius, box.height() / 2);
        // The stroke is centred on the path, so moving the path in by half its width keeps it
        // inside the widget.
        const double inset = m_look.outlineWidth > 0 ? m_look.outlineWidth / 2 : 0.5;
        shape.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius, radius);
    }
    painter.fillPath(shape, m_look.fill);
    // The foreground colour is laid over the fill as a tint, stronger while held down than on
    // hover.
    if ((m_hovered || isDown()) && acceptsPress()) {
        QColor overlay = m_look.foreground;
        overlay.setAlphaF(isDown() ? 0.16 : 0.08);
        painter.fillPath(shape, overlay);
    }
    if (m_look.outline.alpha() > 0) {
        QPen pen(m_look.outline, m_look.outlineWidth > 0 ? m_look.outlineWidth : 1.0);
        pen.setCosmetic(m_look.outlineWidth <= 0);
        painter.strokePath(shape, pen);
    }
    if (hasFocus()) {
        QPen focus(m_look.foreground, 1, Qt::DotLine);
        painter.strokePath(shape, focus);
    }

    // Icon slot, spinner and label in a centred row.
    const QFont font = m_look.labelStyle.font();
    const QFontMetricsF metrics(font);
    const double pad = padSide();
    const double inner = std::max(0.0, box.width() - 2 * pad);
    const double fixed = contentWidth(0);
    // The label alone gives way when space is short. For a box 120 wide with padding 16 and an
    // icon taking 26, the inner width is 88 and the label room 62; a label of 40 then starts the
    // row at x = 16 + (88 - 26 - 40) / 2 = 27.
    const double labelRoom = std::max(0.0, inner - fixed);
    const QString label = m_look.showLabel ? metrics.elidedText(m_look.label, Qt::ElideRight, labelRoom) : QString();
    const double labelWidth = m_look.showLabel ? std::min(metrics.horizontalAdvance(label), labelRoom) : 0;
    double x = box.left() + pad + std::max(0.0, (inner - fixed - labelWidth) / 2);
    const double cy = box.center().y();
    if (m_look.showIconSlot) {
        const QRectF iconBox(x, cy - m_look.iconSize / 2, m_look.iconSize, m_look.iconSize);
        if (!m_look.customIcon.isNull())
            m_look.customIcon.paint(&painter, iconBox.toRect());
        else
            OutlineIcons::paint(painter, iconBox, m_look.iconInSlot, m_look.foreground);
        x += m_look.iconSize + m_look.gapAfterIcon;
    }
    if (m_look.showSpinner) {
        Spinner::paintArc(painter, QRectF(x, cy - kSpinnerSize / 2, kSpinnerSize, kSpinnerSize), kSpinnerStroke,
                          m_look.spinnerColor, m_angle);
        x += kSpinnerSize + m_look.gapAfterSpinner;
    }
    if (m_look.showLabel) {
        painter.setFont(font);
        painter.setPen(m_look.foreground);
        painter.drawText(QRectF(x, box.top(), labelWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
}

// The base class asks this while tracking the mouse, so a button that stops accepting presses no
// longer counts as hit.
bool KitButton::hitButton(const QPoint &pos) const {
    return acceptsPress() && rect().contains(pos);
}

void KitButton::keyPressEvent(QKeyEvent *event) {
    if (!acceptsPress()) {
        // Accepting the key keeps it from the parent, where Return could trigger a dialog's
        // default button.
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void KitButton::mousePressEvent(QMouseEvent *event) {
    // Busy or unavailable: the press is swallowed here, never handed to the controls below.
    if (!acceptsPress()) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void KitButton::mouseReleaseEvent(QMouseEvent *event) {
    if (!acceptsPress()) {
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void KitButton::enterEvent(QEnterEvent *event) {
    // Tracked even while presses are refused, so the hover tint appears as soon as the button
    // becomes pressable under a resting pointer.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void KitButton::leaveEvent(QEvent *event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Covers a spinner that was requested while the button was hidden, or was stopped by hideEvent.
void KitButton::showEvent(QShowEvent *event) {
    QAbstractButton::showEvent(event);
    if (m_look.showSpinner)
        m_spin->start();
}

void KitButton::hideEvent(QHideEvent *event) {
    m_spin->stop();
    QAbstractButton::hideEvent(event);
}

} // namespace corvane
