/*
 * Draws two kinds of cell itself and leaves the rest to QStyledItemDelegate. The roles the model
 * answers decide the kind: a valid BadgeColorRole gives a badge, otherwise a valid SecondLineRole
 * gives two lines. No column number is consulted here, so which cells are special is settled in
 * the model.
 */
#include "ui/sales/sales_table_delegate.h"

#include "ui/sales/sales_table_model.h"
#include "ui/theme/app_colors.h"

#include <QPainter>

#include <algorithm>

namespace corvane {

namespace {

// The font a step smaller, whether its size is given in points or in pixels.
QFont smaller(QFont font) {
    // pointSizeF() is -1 for a font set in pixels. 10 pt becomes 8.5 pt and 13 px becomes 11 px;
    // the floor of 1 keeps a tiny pixel size from being cut to 0.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.85);
    else
        font.setPixelSize(std::max(1, int(font.pixelSize() * 0.85)));
    return font;
}

} // namespace

void SalesTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const QVariant badge = index.data(SalesTableModel::BadgeColorRole);
    const QVariant second = index.data(SalesTableModel::SecondLineRole);
    if (!badge.isValid() && !second.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QString text = index.data().toString();
    QFont font = option.font;
    if (badge.isValid()) {
        const QColor color = badge.value<QColor>();
        font = smaller(font);
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        const QFontMetrics metrics(font);
        const QRect box(option.rect.left() + 4, option.rect.center().y() - metrics.height() / 2 - 3,
                        metrics.horizontalAdvance(text) + 16, metrics.height() + 6);
        QColor fill = color;
        fill.setAlphaF(0.2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(box, 6, 6);
        painter->setPen(color);
        painter->drawText(box, Qt::AlignCenter, text);
    } else {
        // In a row 48 px high the top box spans 4 to 24 and the bottom one 24 to 44; their
        // alignments make the two lines meet at the middle.
        const QRect top = option.rect.adjusted(4, 4, -4, -option.rect.height() / 2);
        const QRect bottom = option.rect.adjusted(4, option.rect.height() / 2, -4, -4);
        painter->setPen(AppColors::textColor);
        painter->drawText(top, Qt::AlignLeft | Qt::AlignBottom, text);
        painter->setFont(smaller(font));
        painter->setPen(AppColors::grisPalido);
        painter->drawText(bottom, Qt::AlignLeft | Qt::AlignTop, second.toString());
    }
    painter->restore();
}

} // namespace corvane
