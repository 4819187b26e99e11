#pragma once

#include "records/paginated_list.h"

#include <QWidget>

class QLabel;

namespace corvane {

class KitButton;

// The page bar of a list: the page size, the colour legend, an optional extra control, the
// range of rows shown and the previous and next page buttons. It keeps no state: the owner
// passes the page, the totals and its three actions.
class ArticlePageBar : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const QString &)> pageSize;
        std::function<void()> previous;
        std::function<void()> next;
    };
    static constexpr int kNarrowLegend = 1300;

    ArticlePageBar(PaginatedList page, qint64 total, qint64 rows, int pageOffset, bool showLegend, QWidget *extra,
                   Actions actions, QWidget *parent = nullptr);

    // "Sin resultados" without rows in total, else "first-last" and, when the total reaches
    // a page, " de " and the total.
    static QString rangeText(PaginatedList page, qint64 total, qint64 rows, int pageOffset);
    // Whether the previous and next actions run for this page.
    static bool previousRuns(PaginatedList page);
    static bool nextRuns(PaginatedList page, qint64 total, qint64 rows);

    QLabel *rangeLabel() const { return m_range; }
    KitButton *previousButton() const { return m_previous; }
    KitButton *nextButton() const { return m_next; }

private:
    QLabel *m_range;
    KitButton *m_previous;
    KitButton *m_next;
};

} // namespace corvane
