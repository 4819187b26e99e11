/*
 * Assembles one page of the article table from ERP answers and then adds what the local store
 * knows about each row. A page request takes the stored page of its flow and fetches rows through
 * the local partial selection or straight from the ERP catalogue. It puts matching ERP-deleted
 * articles in front and finally compares every row with its local copy. Page and filter are kept
 * per flow in two-element arrays, and changing them only emits signals; fetching is a separate
 * call. The count and the pick lists are independent reads that turn their failures into an empty
 * answer.
 */
#include "state/article_list.h"

#include "core/helpers/general_helpers.h"
#include "core/log/debug_output.h"
#include "core/preferences/configuration.h"
#include "erp/api_velnor_service.h"
#include "records/catalog_utils.h"
#include "state/local_articles.h"
#include "state/snackbar_service.h"
#include "state/ui_state.h"

#include <exception>
#include <stdexcept>

namespace corvane {

namespace {

// Index into both m_pages and m_filters, so a flow's page and filter sit at the same position. Any
// flow other than the partial one shares slot 0.
int slot(FlujoProvider flow) {
    return flow == FlujoProvider::querySyncParcialArticles ? 1 : 0;
}

// The stock filter of the local list from the option words: stock first, then availability.
Existencias existenciasOf(const FilterArticle &filter) {
    // Words are compared exactly, and one that is not recognised here falls through to the
    // availability word. With existencias empty and disponible "No" the result is Existencias::no;
    // with "Si" and "No" it is Existencias::si, because this test comes first.
    const QString &e = filter.existencias;
    if (e == QStringLiteral("Si"))
        return Existencias::si;
    if (e == QStringLiteral("No"))
        return Existencias::no;
    if (e == QStringLiteral("Negativa"))
        return Existencias::negativa;
    if (e == QStringLiteral("Conflicto"))
        return Existencias::conflicto;
    const QString &d = filter.disponible;
    if (d == QStringLiteral("Si"))
        return Existencias::si;
    if (d == QStringLiteral("No"))
        return Existencias::no;
    if (d == QStringLiteral("Negativa"))
        return Existencias::negativa;
    return Existencias::todas;
}

// A deleted ERP article stays listed only when it matches the filter's texts.
bool deletedMatches(const Articulo &a, const FilterArticle &filter) {
    if (!filter.search.isEmpty()) {
        // Both sides are lowered, so case does not matter, and a hit in either the description or
        // the clave is enough.
        const QString search = filter.search.toLower();
        const bool inDescription = a.descripcion && a.descripcion->toLower().contains(search);
        const bool inClave = a.clave && a.clave->toLower().contains(search);
        if (!inDescription && !inClave)
            return false;
    }
    // An article without a category is compared as an empty string, so it fails as soon as a
    // category is chosen.
    if (!filter.categoria.isEmpty() && filter.categoria != a.claveCategoria.value_or(QString()))
        return false;
    if (!filter.departamento.isEmpty() && filter.departamento != a.claveDepartamento.value_or(QString()))
        return false;
    return true;
}

// The first entry stands for the whole price list. A missing list and an empty one both give no
// value, which stays distinct from a price of 0.
std::optional<double> firstPrice(const Articulo &row) {
    if (row.preciosPublicacion && !row.preciosPublicacion->empty())
        return row.preciosPublicacion->front().precio;
    return std::nullopt;
}

std::optional<double> firstStock(const Articulo &row) {
    if (row.existenciaPublicaciones && !row.existenciaPublicaciones->empty())
        return row.existenciaPublicaciones->front().existencia;
    return std::nullopt;
}

} // namespace

// Only references are kept, so the stores, the UI state and the message service must outlive this
// object.
ArticleList::ArticleList(AppStores &stores, UiState &ui, SnackbarService &messages, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_ui(ui)
    , m_messages(messages) {}

int ArticleList::firstPage(FlujoProvider flow) {
    return flow == FlujoProvider::querySyncParcialArticles ? 1 : 0;
}

PaginatedList ArticleList::page(FlujoProvider flow) const {
    return m_pages[slot(flow)];
}

// Corrects the page before storing it: page 0 in the partial flow becomes 1, and a size of 0
// becomes 20. The signal goes out even when nothing changed, which refresh relies on to trigger a
// reload from the first page.
void ArticleList::setPage(FlujoProvider flow, PaginatedList page) {
    if (page.pagina < firstPage(flow))
        page.pagina = firstPage(flow);
    if (page.tamanioPagina < 1)
        page.tamanioPagina = kPageSize;
    m_pages[slot(flow)] = page;
    emit pageChanged(flow);
}

// The reference points into m_filters, so a later setFilter for the same flow changes what it
// shows.
const FilterArticle &ArticleList::filter(FlujoProvider flow) const {
    return m_filters[slot(flow)];
}

// The page number is left alone; a caller that wants the new filter shown from the start has to
// reset the page as well.
void ArticleList::setFilter(FlujoProvider flow, FilterArticle filter) {
    m_filters[slot(flow)] = std::move(filter);
    emit filterChanged(flow);
}

void ArticleList::refresh(FlujoProvider flow) {
    emit countInvalidated();
    setPage(flow, PaginatedList(firstPage(flow), kPageSize));
}

QCoro::Task<std::vector<Articulo>> ArticleList::articulos(std::shared_ptr<ApiVelnorService> service,
                                                          FilterArticle filter, FlujoProvider flow) {
    if (!service || !service->withCredentials())
        co_return std::vector<Articulo>{};
    // Page and mode are read before the first suspension, so a page change made while the ERP is
    // answering cannot mix two pages in one result.
    const PaginatedList current = page(flow);
    const int size = static_cast<int>(current.tamanioPagina);
    const int pageNo = static_cast<int>(current.pagina);
    const bool useSyncService = m_ui.useSyncService();
    std::vector<Articulo> list;

    // Both conditions are needed: with partial sync switched off, the partial flow also reads the
    // catalogue.
    if (Configuration::syncParcial() && flow == FlujoProvider::querySyncParcialArticles) {
        LocalArticles local(m_stores, useSyncService);
        const std::optional<QString> categoria =
            filter.categoria.isEmpty() ? std::nullopt : std::optional<QString>(filter.categoria);
        const std::optional<QString> departamento =
            filter.departamento.isEmpty() ? std::nullopt : std::optional<QString>(filter.departamento);
        const std::vector<Articulo> rows =
            co_await local.partialPage(size, pageNo, filter.search, categoria, departamento, existenciasOf(filter));
        // An empty local page ends here, before any ERP call, so deleted articles are not listed
        // for it either.
        if (rows.empty())
            co_return list;
        QStringList claves;
        for (const Articulo &row : rows)
            claves.append(row.clave.value_or(QString()));
        const auto erp = co_await service->getArticulosByClaves(claves);
        // Local pages count from 1 and the ERP's from 0, so local page 1 asks for deleted page 0.
        // The deleted rows go first and the live ones are appended.
        list = co_await keptDeleted(service, filter, PaginatedList(pageNo - 1, size));
        if (erp.result)
            list.insert(list.end(), erp.result->begin(), erp.result->end());
    } else {
        ArticulosFilterWords words;
        words.categoria = filter.categoria;
        words.departamento = filter.departamento;
        words.description = filter.search;
        words.favoriteF = filter.favorito;
        words.granelF = filter.granel;
        words.disponibleF = filter.disponible;
        words.existenciasF = filter.existencias;
        const auto erp = co_await service->getArticulos(size, pageNo, words);
        // The error is shown but does not end the call; deleted articles and whatever rows the
        // answer holds are still listed.
        if (erp.failed())
            m_messages.danger(*erp.error);
        list = co_await keptDeleted(service, filter, PaginatedList(pageNo, size));
        list.insert(list.end(), erp.result.begin(), erp.result.end());
    }
    // Runs last because it works on the merged list, deleted rows included.
    co_await enrich(list, *service);
    co_return list;
}

QCoro::Task<std::vector<Articulo>> ArticleList::keptDeleted(std::shared_ptr<ApiVelnorService> service,
                                                            FilterArticle filter, PaginatedList erpPage) {
    const auto deleted =
        co_await service->getDeleteArticulos(static_cast<int>(erpPage.tamanioPagina), static_cast<int>(erpPage.pagina));
    std::vector<Articulo> kept;
    for (const Articulo &candidate : deleted.result) {
        // One local look-up per candidate, awaited in turn. A hit drops the candidate whatever the
        // filter says.
        const bool gone = co_await deletedLocally(candidate.clave.value_or(QString()));
        if (gone || !deletedMatches(candidate, filter))
            continue;
        Articulo a = candidate;
        a.eliminado = true;
        kept.push_back(std::move(a));
    }
    co_return kept;
}

QCoro::Task<bool> ArticleList::deletedLocally(QString clave) {
    LocalArticles local(m_stores, m_ui.useSyncService());
    const LocalArticleRead read = co_await local.byClave(clave, true);
    co_return read.row.has_value();
}

// Changes the rows in place, so the list and the service must stay alive until the task ends;
// articulos awaits it while holding both.
QCoro::Task<void> ArticleList::enrich(std::vector<Articulo> &list, ApiVelnorService &service) {
    const bool useSyncService = m_ui.useSyncService();
    LocalArticles local(m_stores, useSyncService);
    for (Articulo &a : list) {
        const LocalArticleRead read = co_await local.byClave(a.clave.value_or(QString()));
        // A failed read stops the whole page only when the sync service is not in use; otherwise
        // the row test below decides.
        if (read.failed && !useSyncService)
            throw std::runtime_error(read.error.toStdString());
        if (!read.row) {
            a.esNuevo = true;
            continue;
        }
        // The local values go into separate fields: with 10 stored locally and 12 from the ERP,
        // precioAnterior is 10 and the ERP's price stays 12.
        a.precioAnterior = firstPrice(*read.row);
        a.existenciasAnterior = firstStock(*read.row);
        a.fechaActualizacion = read.row->fechaActualizacion;
        if (!useSyncService)
            a.syncParcial = read.row->syncParcial;
    }
    for (Articulo &a : list) {
        if (a.esPaquete != QStringLiteral("S"))
            continue;
        // A package's stock is worked out from its components, which takes one detail request per
        // package. Without a detail the stock is set to 0.
        const auto detail = co_await service.getArticuloByClave(a.clave.value_or(QString()));
        if (!detail.result) {
            a.existencias = 0.0;
            continue;
        }
        const std::vector<Articulo> items = detail.result->articulosPaquete.value_or(std::vector<Articulo>{});
        a.existencias = static_cast<double>(GeneralHelpers::calculateEstimatedPackageExistence(items));
    }
}

QCoro::Task<std::optional<qint64>> ArticleList::count() {
    LocalArticles local(m_stores, m_ui.useSyncService());
    try {
        // Awaited inside the try, so a store error is caught here and becomes "no count" instead
        // of 0.
        co_return co_await local.count(Configuration::syncParcial());
    } catch (const std::exception &e) {
        DebugOutput::print(QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<std::vector<Catalogo>> ArticleList::departments(std::shared_ptr<ApiVelnorService> service) {
    if (!service || !service->withCredentials())
        co_return std::vector<Catalogo>{};
    const auto answer = co_await service->getDepartments();
    if (answer.failed()) {
        m_messages.danger(*answer.error);
        co_return std::vector<Catalogo>{};
    }
    co_return answer.result;
}

// Same steps as departments, but the ERP's categories are converted to Catalogo before they are
// returned.
QCoro::Task<std::vector<Catalogo>> ArticleList::categorias(std::shared_ptr<ApiVelnorService> service) {
    if (!service || !service->withCredentials())
        co_return std::vector<Catalogo>{};
    const auto answer = co_await service->getCategorias();
    if (answer.failed()) {
        m_messages.danger(*answer.error);
        co_return std::vector<Catalogo>{};
    }
    co_return RecordUtils::convertCategoria(answer.result);
}

} // namespace corvane
