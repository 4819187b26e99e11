/*
 * Paints the article table from the model's roles, sizes its columns and turns clicks on the
 * action cell into signals. The delegate reads fill, text, badge and check state per cell and
 * keeps nothing between cells. Column widths are worked out at construction, on each resize and
 * after a model reset, because the action column is wider in picker mode. A mouse press leaves its
 * x position in the view for the click handler, which needs it to tell the two halves of a picker
 * cell apart. Outside the picker a click opens a menu built from two parallel lists in the model,
 * and the chosen entry goes out as a signal.
 */
#include "ui/articles/article_table_view.h"

#include "ui/kit/outline_icons.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>

namespace corvane {

namespace {

// One weight for each column after the action column, in the order of the model's Column enum.
// They add up to 5.74. A column added to the enum needs an entry here, or applyWidths never sets
// its width.
constexpr double kWeights[] = {0.67, 1.2, 1.0, 1.0, 1.2, 0.67};

// Draws the row fill, the price and stock cells (value, badge and suffix) and the action cell's
// menu mark; other cells as plain text in the theme's text colour (dark on the light theme's pale
// rows, light on the dark theme's).
class ArticleCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Works from left to right: each piece drawn moves the left edge of r past itself, so the next
    // one starts where it ended. The painter is shared between cells, so both exits must restore
    // the pen, brush, font and render hint changed here.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        painter->save();
        // The fill may come as a brush or as a plain colour. An invalid variant converts to
        // neither, and the transparent table background then shows through.
        const QVariant fill = index.data(Qt::BackgroundRole);
        if (fill.canConvert<QBrush>())
            painter->fillRect(option.rect, fill.value<QBrush>());
        else if (fill.canConvert<QColor>())
            painter->fillRect(option.rect, fill.value<QColor>());
        // This line separates the rows, as the view switches its own grid off. It has to follow
        // the fill, which would otherwise cover it.
        QColor line = AppColors::fieldBorder;
        line.setAlphaF(0.3f);
        painter->setPen(line);
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        // The left inset of 12 matches the header's padding-left, so cell texts start under their
        // titles.
        QRect r = option.rect.adjusted(12, 0, -8, 0);
        const QColor ink = AppTheme::current().textColor;
        painter->setPen(ink);
        QFont font = option.font;
        painter->setFont(font);
        const QFontMetrics fm(font);
        const int column = index.column();
        if (column == ArticleTableModel::actions) {
            // A valid check state is what marks a picker cell. onClicked uses the same test, so
            // what is drawn and what a click does stay in step.
            const QVariant check = index.data(Qt::CheckStateRole);
            const QString mark = check.isValid()
                                     ? (check.toInt() == Qt::Checked ? QStringLiteral("☑") : QStringLiteral("☐"))
                                     : QStringLiteral("⋮");
            QFont big = font;
            // A font set in pixels reports a point size of -1, so whichever unit the font really
            // uses is the one scaled.
            if (font.pointSizeF() > 0)
                big.setPointSizeF(font.pointSizeF() * 1.4);
            else
                big.setPixelSize(qRound(font.pixelSize() * 1.4));
            painter->setFont(big);
            if (check.isValid()) {
                // The picker's cell: the check box and, 12 apart, the details button.
                const QRect left(option.rect.left(), option.rect.top(), option.rect.width() / 2, option.rect.height());
                // The mark ends 6 before the middle and the eye starts 6 after it. In a cell 100
                // wide starting at 0, the text box covers 0 to 43, the centre is 49 and the eye
                // starts at 55.
                painter->drawText(left.adjusted(0, 0, -6, 0), Qt::AlignVCenter | Qt::AlignRight, mark);
                const int size = 20;
                const QRectF eye(option.rect.center().x() + 6, option.rect.center().y() - size / 2.0, size, size);
                painter->setRenderHint(QPainter::Antialiasing);
                OutlineIcons::paint(*painter, eye, OutlineIcon::eye, Qt::white);
            } else {
                painter->drawText(option.rect, Qt::AlignCenter, mark);
            }
            painter->restore();
            return;
        }
        QString text = index.data(Qt::DisplayRole).toString();
        if (column == ArticleTableModel::sku && index.data(ArticleTableModel::IsPackageRole).toBool()) {
            painter->setPen(AppColors::buttonFocus);
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("▣"));
            // Moves the SKU text past the mark plus a gap of 8. The pen then goes back to the
            // normal ink, since the mark had its own colour.
            r.adjust(fm.horizontalAdvance(QStringLiteral("▣")) + 8, 0, 0, 0);
            painter->setPen(ink);
        }
        if (!text.isEmpty()) {
            const QString shown = fm.elidedText(text, Qt::ElideRight, r.width());
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, shown);
            // Advances by the width of the elided text, not the full one, so the badge follows
            // what is really visible.
            r.adjust(fm.horizontalAdvance(shown) + 8, 0, 0, 0);
        }
        // A column without this role yields an invalid variant, which reads as an empty string, so
        // no column test is needed for the badge or the suffix.
        const QString badge = index.data(ArticleTableModel::BadgeTextRole).toString();
        if (!badge.isEmpty()) {
            const QColor color = index.data(ArticleTableModel::BadgeColorRole).value<QColor>();
            QColor back = color;
            back.setAlphaF(0.2f);
            // The 12 extra leave 6 on each side of the text. A badge text 30 wide gives a pill of
            // 42, and the suffix starts 46 after the pill's left edge.
            const int w = fm.horizontalAdvance(badge) + 12;
            const QRect pill(r.left(), r.center().y() - fm.height() / 2 - 2, w, fm.height() + 4);
            painter->setRenderHint(QPainter::Antialiasing);
            // No pen while the pill is filled, or it would get an outline; the badge text then
            // needs the pen set again.
            painter->setPen(Qt::NoPen);
            painter->setBrush(back);
            painter->drawRoundedRect(pill, 6, 6);
            painter->setPen(color);
            painter->drawText(pill, Qt::AlignCenter, badge);
            r.adjust(w + 4, 0, 0, 0);
        }
        const QString suffix = index.data(ArticleTableModel::SuffixRole).toString();
        if (!suffix.isEmpty()) {
            painter->setPen(ink);
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, suffix);
        }
        painter->restore();
    }
};

} // namespace

// The view becomes the model's parent and deletes it with itself, so the model must be on the heap
// and not null. The model has to be set before the header calls below, which address its sections.
ArticleTableView::ArticleTableView(ArticleTableModel *model, QWidget *parent)
    : QTableView(parent)
    , m_model(model) {
    setModel(model);
    model->setParent(this);
    setItemDelegate(new ArticleCellDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView *header = horizontalHeader();
    header->setFixedHeight(kHeaderHeight);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setStretchLastSection(false);
    // The call without an index changes all sections, so the action column's Fixed mode has to
    // come after it.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(ArticleTableModel::actions, QHeaderView::Fixed);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QColor headerFill = AppColors::canvasColor;
    headerFill.setAlphaF(0.8f);
    // Each arg call fills the lowest numbered placeholder left, so %6 gets the last value, the
    // text colour, although it stands before %2 in the text.
    setStyleSheet(QStringLiteral("QTableView { background: transparent; border: 1px solid %1; border-radius: 20px; "
                                 "color: %6; }"
                                 "QHeaderView::section { background: rgba(%2,%3,%4,%5); color: white; "
                                 "font-weight: 600; border: none; padding-left: 12px; }")
                      .arg(AppColors::fieldBorder.name())
                      .arg(headerFill.red())
                      .arg(headerFill.green())
                      .arg(headerFill.blue())
                      .arg(headerFill.alphaF())
                      .arg(AppTheme::current().textColor.name()));
    connect(this, &QTableView::clicked, this, &ArticleTableView::onClicked);
    // A reset can bring another mode, and with it another action column width, without any resize
    // of the view.
    connect(model, &QAbstractItemModel::modelReset, this, &ArticleTableView::applyWidths);
    applyWidths();
}

// Shares the width left beside the action column by weight. For a viewport of 1000 in list mode
// the total is 1200, the action column takes 60 and 1140 are left: the result is 60, 133, 238,
// 198, 198, 238 and 135.
QList<int> ArticleTableView::columnWidths(int viewportWidth, ArticleTableMode mode) {
    const int action = mode == ArticleTableMode::picker ? kPickerActionWidth : kActionWidth;
    const int free = std::max(viewportWidth, kMinimumWidth) - action;
    double total = 0;
    for (double w : kWeights)
        total += w;
    QList<int> widths{action};
    int used = action;
    for (std::size_t i = 0; i < std::size(kWeights); ++i) {
        // The other widths are cut to whole pixels, so the last column takes whatever remains. The
        // sum is then exactly the total, with no gap at the right edge.
        const int w = i + 1 == std::size(kWeights) ? std::max(viewportWidth, kMinimumWidth) - used
                                                   : int(free * kWeights[i] / total);
        widths.append(w);
        used += w;
    }
    return widths;
}

// The list starts with the action column, so its positions equal the model's column numbers.
// Widths dragged by the user last until the next call.
void ArticleTableView::applyWidths() {
    const QList<int> widths = columnWidths(viewport()->width(), m_model->mode());
    for (int i = 0; i < widths.size(); ++i)
        setColumnWidth(i, widths[i]);
}

void ArticleTableView::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    applyWidths();
}

// A row outside the model is ignored, so a caller may pass an unchecked number.
void ArticleTableView::openRowMenu(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex cell = m_model->index(row, ArticleTableModel::actions);
    const QStringList texts = cell.data(ArticleTableModel::MenuTextsRole).toStringList();
    const QVariantList actions = cell.data(ArticleTableModel::MenuActionsRole).toList();
    auto *menu = new QMenu(this);
    // popup returns at once and the menu outlives this call, so it lives on the heap and deletes
    // itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTip(QStringLiteral("Opciones"));
    // Text i belongs to action i. The loop stops at the shorter list, so a mismatch never reads
    // past an end.
    for (int i = 0; i < texts.size() && i < actions.size(); ++i) {
        const auto action = static_cast<ArticleRowAction>(actions[i].toInt());
        menu->addAction(texts[i], this, [this, row, action] { emit actionChosen(row, action); });
    }
    // visualRect is in viewport coordinates, so the viewport, not the view with its header, has to
    // do the mapping.
    menu->popup(viewport()->mapToGlobal(visualRect(cell).bottomLeft()));
}

// clicked is emitted on release and carries only an index, so the position has to be kept from the
// press.
void ArticleTableView::mousePressEvent(QMouseEvent *event) {
    m_pressX = qRound(event->position().x());
    QTableView::mousePressEvent(event);
}

void ArticleTableView::onClicked(const QModelIndex &index) {
    if (index.column() != ArticleTableModel::actions)
        return;
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid()) {
        // The right half of the picker's cell is its details button.
        if (m_pressX >= visualRect(index).center().x()) {
            emit detailsRequested(index.row());
            return;
        }
        // Sends the state wanted, the opposite of the present one. The view ticks nothing itself;
        // the mark changes once the model reports another check state.
        emit pickToggled(index.row(), check.toInt() != Qt::Checked);
        return;
    }
    openRowMenu(index.row());
}

} // namespace corvane
