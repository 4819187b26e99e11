/*
 * Lays out the bar of a paged list and decides when its page buttons do anything. The constructor
 * builds the widgets once from the values it is given. The range text and the two button tests are
 * static functions of those same values, so they can be worked out without a bar. The button
 * handlers hold copies of the page and totals and test them on each press, so they go on
 * describing the page the bar was built for.
 */
#include "ui/articles/article_page_bar.h"

#include "core/helpers/general_helpers.h"
#include "ui/kit/buttons.h"
#include "ui/kit/custom_dropdowns.h"
#include "ui/kit/kit_button.h"
#include "ui/theme/app_colors.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace corvane {

namespace {

// In compact form the text becomes the tooltip of the square and no label is made. The square and
// label are children of the returned widget and go with it.
QWidget *legendKey(const QColor &color, const QString &text, bool compact, QWidget *parent) {
    auto *key = new QWidget(parent);
    auto *row = new QHBoxLayout(key);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *square = new QLabel(key);
    square->setFixedSize(14, 14);
    square->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border: 1px solid white; border-radius: 3px;")
                              .arg(color.red())
                              .arg(color.green())
                              .arg(color.blue())
                              .arg(color.alphaF()));
    row->addWidget(square);
    if (compact) {
        square->setToolTip(text);
    } else {
        auto *label = new QLabel(text, key);
        label->setStyleSheet(QStringLiteral("color: white; font-size: 11pt;"));
        row->addWidget(label);
    }
    return key;
}

// The colour comes in by value, so the shared theme colour keeps its own alpha.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

ArticlePageBar::ArticlePageBar(PaginatedList page, qint64 total, qint64 rows, int pageOffset, bool showLegend,
                               QWidget *extra, Actions actions, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("articlePageBar"));
    // Without this attribute a QWidget subclass does not paint the background from its style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and the rounded corners off the child widgets.
    setStyleSheet(
        QStringLiteral("#articlePageBar { background: %1; border-radius: 12px; }").arg(AppColors::canvasColor.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    auto *show = new QLabel(QStringLiteral("Mostrar:"), this);
    show->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(show);
    row->addWidget(CustomDropdowns::dropdownMenuCustom<QString>(
        AppColors::scaffoldBackgroundColor, QString::number(page.tamanioPagina),
        [pageSize = actions.pageSize](const QString &text) {
            if (pageSize)
                pageSize(text);
        },
        {QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("100")}));
    if (showLegend) {
        // The width is read once, here: a window of 1299 gets squares only, one of 1300 gets the
        // texts, and a later resize does not switch them.
        const bool compact = window() && window()->width() < kNarrowLegend;
        row->addWidget(
            legendKey(withAlpha(AppColors::scaffoldBackgroundColor, 0.9), QStringLiteral("Registrado"), compact, this));
        row->addWidget(legendKey(withAlpha(AppColors::buttonPrimary, 0.3), QStringLiteral("Nuevo"), compact, this));
        row->addWidget(legendKey(withAlpha(AppColors::errorColor, 0.3), QStringLiteral("Eliminado"), compact, this));
    }
    // The layout makes the bar the parent of the extra control, so the bar deletes it.
    if (extra)
        row->addWidget(extra);
    row->addStretch(1);
    m_range = new QLabel(rangeText(page, total, rows, pageOffset), this);
    m_range->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(m_range);
    row->addSpacing(10);
    m_previous = Buttons::floatingButton(OutlineIcon::chevronLeft,
                                         [page, previous = actions.previous] {
                                             if (previousRuns(page) && previous)
                                                 previous();
                                         },
                                         {.toolTip = QStringLiteral("Página Anterior")});
    row->addWidget(m_previous);
    m_next = Buttons::floatingButton(OutlineIcon::chevronRight,
                                     [page, total, rows, next = actions.next] {
                                         if (nextRuns(page, total, rows) && next)
                                             next();
                                     },
                                     {.toolTip = QStringLiteral("Página Siguiente")});
    row->addSpacing(5);
    row->addWidget(m_next);
}

// The offset shifts only the number used in the text; the button tests use the plain page. The
// last argument is true for 15 rows in total at 20 a page, false for 20.
QString ArticlePageBar::rangeText(PaginatedList page, qint64 total, qint64 rows, int pageOffset) {
    return GeneralHelpers::buildPaginationText(rows, page.pagina + pageOffset, page.tamanioPagina, total,
                                               total < page.tamanioPagina);
}

bool ArticlePageBar::previousRuns(PaginatedList page) {
    return page.pagina > 0;
}

bool ArticlePageBar::nextRuns(PaginatedList page, qint64 total, qint64 rows) {
    // Guards the division below.
    if (page.tamanioPagina <= 0)
        return false;
    // Zero-based number of the last page: 45 rows at 20 a page give 3 - 1 = 2. A total of 0 gives
    // -1, below every valid page.
    const double last = std::ceil(double(total) / double(page.tamanioPagina)) - 1;
    // A full page lets next run whatever the total says: with 40 rows at 20 a page, page 1 is the
    // last, yet its 20 rows pass the second test.
    return double(page.pagina) < last || rows == page.tamanioPagina;
}

} // namespace corvane
