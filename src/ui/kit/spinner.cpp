/*
 * Each value of a looping animation is stored in m_angle and requests a repaint, and paintEvent
 * passes that angle to the static paintArc. The show and hide events start and stop the animation,
 * so a hidden spinner asks for no repaints.
 */
#include "ui/kit/spinner.h"

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace corvane {

Spinner::Spinner(int size, double stroke, QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
    , m_color(AppTheme::current().primary)
    , m_stroke(stroke) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(360.0);
    m_animation->setDuration(1000);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
}

void Spinner::setColor(const QColor &color) {
    m_color = color;
    update();
}

bool Spinner::isTurning() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void Spinner::paintArc(QPainter &painter, const QRectF &box, double stroke, const QColor &color, double angle) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on its path, so the box shrinks by half the stroke: stroke 2 in a 20 px
    // box gives an 18 px ellipse.
    const QRectF arcBox = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QColor track = color;
    track.setAlphaF(color.alphaF() * 0.2);
    painter.setPen(QPen(track, stroke));
    painter.drawEllipse(arcBox);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree counter-clockwise from three o'clock. The minus sign makes
    // the arc turn clockwise: 90 degrees becomes -1440, at six o'clock.
    painter.drawArc(arcBox, static_cast<int>(-angle * 16), 100 * 16);
    painter.restore();
}

void Spinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintArc(painter, rect(), m_stroke, m_color, m_angle);
}

void Spinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_animation->start();
}

void Spinner::hideEvent(QHideEvent *event) {
    m_animation->stop();
    QWidget::hideEvent(event);
}

} // namespace corvane
