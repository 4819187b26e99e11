#pragma once

#include <QStyledItemDelegate>

namespace corvane {

// Draws the sales table's badges (text in the state colour on that colour at 20 %, rounded) and
// its two-line date cell; every other cell as usual.
class SalesTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace corvane
