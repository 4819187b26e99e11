#pragma once

#include "ui/articles/article_table_model.h"

#include <QTableView>

namespace corvane {

// The article table: a fixed header row, fixed and interactive sections sized by the free
// width (never by their contents), at least 1200 wide with horizontal scrolling below that,
// the price and stock change badges, and the row menu of each article in its action cell.
class ArticleTableView : public QTableView {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 1200;
    static constexpr int kHeaderHeight = 48;
    static constexpr int kRowHeight = 56;
    static constexpr int kActionWidth = 60;
    static constexpr int kPickerActionWidth = 100;

    explicit ArticleTableView(ArticleTableModel *model, QWidget *parent = nullptr);

    ArticleTableModel *articleModel() const { return m_model; }
    // The column widths for a viewport width: the action column fixed, the others by their
    // weights (0.67, 1.2, 1, 1, 1.2, 0.67) of what is left of max(width, 1200).
    static QList<int> columnWidths(int viewportWidth, ArticleTableMode mode);
    // Opens the row menu of `row` at its action cell; the chosen entry is signalled.
    void openRowMenu(int row);

signals:
    void actionChosen(int row, corvane::ArticleRowAction action);
    void pickToggled(int row, bool picked);
    // The picker's details button of a row was pressed.
    void detailsRequested(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applyWidths();
    void onClicked(const QModelIndex &index);

    ArticleTableModel *m_model;
    int m_pressX = 0; // where the last press fell, in viewport coordinates
};

} // namespace corvane
