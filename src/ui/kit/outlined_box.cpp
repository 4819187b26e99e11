/*
 * Paints the frame of a field whose label either rests inside or sits on the top edge of the
 * outline. The setters only store state and request a repaint; paintEvent works out all geometry
 * afresh from the look, the label and the floating flag. contentRect gives both the painted frame
 * and the area for the editor, so the two stay aligned as long as both come from it.
 */
#include "ui/kit/outlined_box.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane {

OutlinedBox::OutlinedBox(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
}

void OutlinedBox::setLook(const Look &look) {
    m_look = look;
    update();
}

void OutlinedBox::setLabel(const QString &label) {
    m_label = label;
    update();
}

void OutlinedBox::setLabelFloating(bool floating) {
    if (floating == m_floating)
        return;
    m_floating = floating;
    update();
}

QFont OutlinedBox::restingFont() const {
    return m_look.labelStyle.font();
}

QFont OutlinedBox::floatingFont() const {
    QFont font = restingFont();
    // The size is 85 % of the resting one, rounded, but at least 9: 14 px gives 11.9, so 12, while
    // 8 px gives 7 and is raised to 9.
    font.setPixelSize(std::max(9, static_cast<int>(std::lround(font.pixelSize() * 0.85))));
    return font;
}

QRect OutlinedBox::contentRect() const {
    if (m_label.isEmpty())
        return rect();
    // Half the floating label's height stays free above the frame, since that label is centred on
    // the top edge. The room is kept while the label rests too, so the frame does not jump when it
    // starts to float.
    const int top = static_cast<int>(std::ceil(QFontMetricsF(floatingFont()).height() / 2));
    return rect().adjusted(0, top, 0, 0);
}

void OutlinedBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(contentRect());
    // A stroke is centred on its path, so half the width (0.6 for 1.2) is taken off each side to
    // keep the outline inside the widget.
    const double inset = m_look.borderWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(frame.adjusted(inset, inset, -inset, -inset), m_look.radius, m_look.radius);
    painter.fillPath(shape, m_look.fill);

    const bool showLabel = !m_label.isEmpty();
    QRectF gap;
    if (showLabel && m_floating) {
        const QFontMetricsF metrics(floatingFont());
        const double width = metrics.horizontalAdvance(m_label);
        // The gap is centred on the top edge and has labelGap on both sides of the text: a 40 px
        // label with a labelGap of 4 cuts out 48 px.
        gap = QRectF(frame.left() + m_look.paddingLeft, frame.top() - metrics.height() / 2, width + 2 * m_look.labelGap,
                     metrics.height());
    }
    if (m_look.border.alpha() > 0 && m_look.borderWidth > 0) {
        painter.save();
        if (!gap.isNull()) {
            QPainterPath clip;
            clip.addRect(QRectF(rect()));
            QPainterPath hole;
            hole.addRect(gap);
            // Only the outline is cut; the fill was painted before. The clip must be undone by
            // restore() before the label is drawn, because the label lies exactly in the hole.
            painter.setClipPath(clip.subtracted(hole));
        }
        painter.strokePath(shape, QPen(m_look.border, m_look.borderWidth));
        painter.restore();
    }
    if (!showLabel)
        return;
    painter.setPen(m_look.labelColor);
    if (m_floating) {
        painter.setFont(floatingFont());
        painter.drawText(gap.adjusted(m_look.labelGap, 0, -m_look.labelGap + 1, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         m_label);
    } else {
        painter.setFont(restingFont());
        const QFontMetricsF metrics(restingFont());
        const QRectF area = frame.adjusted(m_look.paddingLeft + m_look.restingIndent, 0, -m_look.paddingLeft, 0);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(m_label, Qt::ElideRight, area.width()));
    }
}

} // namespace corvane
