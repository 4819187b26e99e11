/*
 * Draws a small tinted chip with a tag icon and one line of text. The constructor settles the
 * colours from the theme active at that moment, and painting only reads them afterwards. The size
 * hint and the paint code use the same padding, icon and gap constants and the same font, so a
 * change to one layout must be made in the other.
 */
#include "ui/kit/item_medal.h"

#include "ui/kit/outline_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/colors_helpers.h"
#include "ui/theme/sys_text.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane {

namespace {
constexpr int kPadH = 9;
constexpr int kPadV = 2;
constexpr int kIcon = 20;
constexpr int kGap = 7;
constexpr QRgb kFill = 0xFF9AD92A;
} // namespace

ItemMedal::ItemMedal(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text) {
    const QColor base = QColor::fromRgba(kFill);
    if (AppTheme::isDark()) {
        m_fill = base;
        m_fill.setAlphaF(0.5);
        // Set in the dark theme alone; in the light theme it stays empty and the stroke is
        // skipped.
        m_outline = ColorsHelpers::darken(base);
        m_foreground = ColorsHelpers::lighten(base, 0.45);
    } else {
        m_fill = base;
        m_foreground = ColorsHelpers::darken(base, 0.25);
    }
    setToolTip(text);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QFont ItemMedal::textFont() const {
    return SysText::simple(m_text, {.fontSize = 11}).style().font();
}

QSize ItemMedal::sizeHint() const {
    const QFontMetricsF metrics(textFont());
    const double width = 2 * kPadH + kIcon + kGap + std::ceil(metrics.horizontalAdvance(m_text));
    const double height = 2 * kPadV + std::max<double>(kIcon, metrics.height());
    // The spare pixel keeps text from being elided at the hinted size: an advance of 30.2 gives 45
    // + 31 + 1 = 77, which leaves a text box of 32.
    return {static_cast<int>(width) + 1, static_cast<int>(std::ceil(height))};
}

void ItemMedal::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half of the 1.5 outline, so the stroke stays inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
    painter.fillPath(shape, m_fill);
    if (m_outline)
        painter.strokePath(shape, QPen(*m_outline, 1.5));
    const QRectF inner = QRectF(rect()).adjusted(kPadH, kPadV, -kPadH, -kPadV);
    OutlineIcons::paint(painter, QRectF(inner.left(), inner.center().y() - kIcon / 2.0, kIcon, kIcon), OutlineIcon::tag,
                        m_foreground);
    const QFont font = textFont();
    painter.setFont(font);
    painter.setPen(m_foreground);
    const QRectF textBox(inner.left() + kIcon + kGap, inner.top(), inner.width() - kIcon - kGap, inner.height());
    painter.drawText(textBox, Qt::AlignCenter, QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, textBox.width()));
}

} // namespace corvane
