/*
 * Places items from left to right and wraps them into lines. heightForWidth and setGeometry both
 * run arrange, so the height promised for a width matches the later placement. The layout owns its
 * items until takeAt hands one back.
 */
#include "ui/kit/flow_layout.h"

#include <QWidget>

namespace corvane {

FlowLayout::FlowLayout(QWidget *parent, int margin, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_hSpacing(horizontalSpacing)
    , m_vSpacing(verticalSpacing) {
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout() {
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) {
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, false);
}

QSize FlowLayout::sizeHint() const {
    // The preferred size is one unwrapped row: widths 50 and 30 with a spacing of 8 ask for 88
    // plus margins.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (width > 0)
            width += m_hSpacing;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::arrange(const QRect &rect, bool testOnly) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    // Items of one line share its height; each is centred vertically in it.
    QList<QPair<QLayoutItem *, QRect>> line;
    const auto flush = [&] {
        // An item's final top depends on the tallest item of its line, so geometry waits until the
        // line is complete. A 20 px item in a 30 px line moves down 5.
        if (!testOnly) {
            for (auto &[item, geometry] : line) {
                geometry.moveTop(geometry.top() + (lineHeight - geometry.height()) / 2);
                item->setGeometry(geometry);
            }
        }
        line.clear();
    };
    for (QLayoutItem *item : m_items) {
        const QSize size = item->sizeHint();
        // The first item of a line stays there even when too wide, which avoids empty lines.
        // QRect::right() is x + width - 1, hence the + 1.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            flush();
            x = area.x();
            y += lineHeight + m_vSpacing;
            lineHeight = 0;
        }
        line.append({item, QRect(QPoint(x, y), size)});
        x += size.width() + m_hSpacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    flush();
    return y + lineHeight - rect.y() + m.bottom();
}

} // namespace corvane
