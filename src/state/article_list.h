#pragma once

#include "core/constants/enums.h"
#include "records/articulo.h"
#include "records/catalogo.h"
#include "records/paginated_list.h"
#include "state/filter_article.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class ApiVelnorService;
class AppStores;
class SnackbarService;
class UiState;

// The state behind the article table: the page and filter of each list flow, one page of
// articles (the ERP's catalogue, or the local partial selection while partial sync is on), the
// number of local articles and the filter panel's pick lists. The store is the one of the
// operating mode; company and branch are the session's, read at each call.
class ArticleList : public QObject {
    Q_OBJECT

public:
    static constexpr int kPageSize = 20;

    ArticleList(AppStores &stores, UiState &ui, SnackbarService &messages, QObject *parent = nullptr);

    // 1 for the partial flow, 0 for the other (the ERP counts pages from 0).
    static int firstPage(FlujoProvider flow);

    PaginatedList page(FlujoProvider flow) const;
    // A page below the flow's first page is read as the first.
    void setPage(FlujoProvider flow, PaginatedList page);
    const FilterArticle &filter(FlujoProvider flow) const;
    void setFilter(FlujoProvider flow, FilterArticle filter);

    // The one reload of a list: the count is read again and the flow goes back to its first
    // page with 20 rows.
    void refresh(FlujoProvider flow);

    // One page of the table for the flow's current page. Without ERP credentials an empty
    // list. An ERP error on the catalogue page is shown as a `danger` message; a local store
    // error fails the task.
    QCoro::Task<std::vector<Articulo>> articulos(std::shared_ptr<ApiVelnorService> service, FilterArticle filter,
                                                 FlujoProvider flow);
    // Local articles of the session's company and branch not marked deleted (only those chosen
    // for partial sync while partial sync is on); none after an error.
    QCoro::Task<std::optional<qint64>> count();

    // The filter panel's pick lists: empty without ERP credentials; an ERP error becomes a
    // `danger` message and an empty list.
    QCoro::Task<std::vector<Catalogo>> departments(std::shared_ptr<ApiVelnorService> service);
    QCoro::Task<std::vector<Catalogo>> categorias(std::shared_ptr<ApiVelnorService> service);

signals:
    void pageChanged(FlujoProvider flow);
    void filterChanged(FlujoProvider flow);
    void countInvalidated();

private:
    QCoro::Task<std::vector<Articulo>> localPartialRows(FilterArticle filter, PaginatedList page);
    QCoro::Task<std::vector<Articulo>> keptDeleted(std::shared_ptr<ApiVelnorService> service, FilterArticle filter,
                                                   PaginatedList erpPage);
    QCoro::Task<std::optional<Articulo>> liveLocal(QString clave);
    QCoro::Task<bool> deletedLocally(QString clave);
    QCoro::Task<void> enrich(std::vector<Articulo> &list, ApiVelnorService &service);

    AppStores &m_stores;
    UiState &m_ui;
    SnackbarService &m_messages;
    PaginatedList m_pages[2] = {{0, kPageSize}, {1, kPageSize}};
    FilterArticle m_filters[2];
};

} // namespace corvane
