/*
 * Carries out the user's actions on a single article across three places: the ERP, the local
 * database and the platform. The detail merges the ERP's article with the previous price and stock
 * of the local row, and syncArticle builds on it to decide whether anything has to be pushed.
 * Actions that touch the platform look its copy up first, and keep a failed look-up apart from an
 * article that is absent. Local reads and writes by key go through LocalArticles, which is told
 * whether the sync service mode is on.
 */
#include "state/article_actions.h"

#include "core/helpers/failure.h"
#include "core/helpers/general_helpers.h"
#include "core/log/debug_output.h"
#include "core/preferences/preferences.h"
#include "core/settings/utils.h"
#include "core/settings/utils_api_service.h"
#include "erp/api_velnor_service.h"
#include "platform/corvane_api_service.h"
#include "state/app_stores.h"
#include "state/local_articles.h"
#include "state/settings_rows.h"
#include "state/snackbar_service.h"
#include "state/ui_state.h"
#include "store/firebird/firebird_bd.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/articulo_dao.h"

#include <exception>

namespace corvane {

namespace {

// The texts end in a space because the caller appends the key or "completada" directly, as in
// "Iniciando sincronización de precios del artículo A1".
QString conceptOf(TypeArticleSync kind) {
    switch (kind) {
    case TypeArticleSync::stock:
        return QStringLiteral("existencias del artículo ");
    case TypeArticleSync::prices:
        return QStringLiteral("precios del artículo ");
    case TypeArticleSync::images:
        return QStringLiteral("imágenes del artículo ");
    }
    return QString();
}

QString urlOf(const Imagen &image) {
    return image.urlImagen.value_or(QString());
}

} // namespace

ArticleActions::ArticleActions(AppStores &stores, UiState &ui, SettingsRows &settings, SnackbarService &messages,
                               QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_ui(ui)
    , m_settings(settings)
    , m_messages(messages) {}

QList<LogEntry> ArticleActions::logEntries(const QString &clave) {
    if (clave.isEmpty())
        return {}; // an empty key is part of every key: it would list the whole log
    return AppLogger::instance().historyForKey(clave);
}

// Starts from the ERP's article and overlays local and derived values on a copy. The steps are
// independent: a missing local row, category or tag leaves the related fields as the ERP sent
// them. The service is held by shared_ptr, so it outlives the suspensions.
QCoro::Task<std::optional<Articulo>> ArticleActions::detail(std::shared_ptr<ApiVelnorService> service, QString clave) {
    if (!service)
        co_return std::nullopt;
    if (clave.isEmpty())
        throw Failure(kNotSelected);
    const auto erp = co_await service->getArticuloByClave(clave);
    if (!erp.result)
        throw Failure(kNotFound);
    Articulo d = *erp.result;

    LocalArticles local(m_stores, m_ui.useSyncService());
    const LocalArticleRead read = co_await local.byClave(d.clave.value_or(QString()));
    if (read.row) {
        const Articulo &row = *read.row;
        // An absent or empty price list gives none rather than 0. syncArticle relies on this: with
        // no previous value the comparison cannot report "no changes", so the price is pushed.
        d.precioAnterior = row.preciosPublicacion && !row.preciosPublicacion->empty()
                               ? row.preciosPublicacion->front().precio
                               : std::nullopt;
        d.existenciasAnterior = row.existenciaPublicaciones && !row.existenciaPublicaciones->empty()
                                    ? row.existenciaPublicaciones->front().existencia
                                    : std::nullopt;
    }
    // A package's stock is computed from its component articles and replaces the ERP's figure,
    // both in existencias and in the publication rows.
    if (d.esPaquete == QStringLiteral("S")) {
        const std::vector<Articulo> items = d.articulosPaquete.value_or(std::vector<Articulo>{});
        const double n = static_cast<double>(GeneralHelpers::calculateEstimatedPackageExistence(items));
        d.existencias = n;
        ExistenciaPublicacion stock;
        // The rows collapse into one that keeps the keys of the first. With two warehouse rows and
        // a computed stock of 4, the result is a single row for the first warehouse with
        // existencia 4.
        if (d.existenciaPublicaciones && !d.existenciaPublicaciones->empty()) {
            const ExistenciaPublicacion &first = d.existenciaPublicaciones->front();
            stock.empresaApiId = first.empresaApiId;
            stock.sucursalApiId = first.sucursalApiId;
            stock.claveAlmacenOrigen = first.claveAlmacenOrigen;
            stock.claveAlmacen = first.claveAlmacen;
            stock.claveArticulo = first.claveArticulo;
        }
        stock.existencia = n;
        d.existenciaPublicaciones = std::vector<ExistenciaPublicacion>{stock};
    }
    if (d.claveCategoria && !d.claveCategoria->isEmpty()) {
        const auto category = co_await service->getCategoriaByClave(*d.claveCategoria);
        if (category.result)
            d.categorias = std::vector<Categoria>{*category.result};
    }
    if (d.clavesEtiqueta && !d.clavesEtiqueta->isEmpty()) {
        const auto tags = co_await service->getEtiquetas();
        // With no tag catalogue to match against, the article goes back with its tags untouched
        // rather than emptied.
        if (tags.result.empty())
            co_return d;
        // The result follows the order of the article's keys, and keys without a tag are dropped:
        // keys B, X, A against tags A and B give B, A. The break takes the first tag of a repeated
        // key.
        std::vector<Etiqueta> chosen;
        for (const QString &key : *d.clavesEtiqueta)
            for (const Etiqueta &tag : tags.result)
                if (tag.claveEtiqueta.value_or(QString()) == key) {
                    chosen.push_back(tag);
                    break;
                }
        d.etiquetas = std::move(chosen);
    }
    co_return d;
}

// Runs in a fixed order: ERP detail, platform look-up, local write, comparison, push. Failures
// before the try block that are thrown reach the caller; those inside it become a danger result
// that carries the platform's copy.
QCoro::Task<ArticleActions::SyncResult> ArticleActions::syncArticle(std::shared_ptr<ApiVelnorService> service,
                                                                    Articulo a, TypeArticleSync kind) {
    const bool useSyncService = m_ui.useSyncService();
    // Company and branch are read once, before any suspension, so the local write and the push use
    // the same pair even if the session changes meanwhile.
    const qint64 empresa = Preferences::empresaId();
    const qint64 sucursal = Preferences::sucursalId();
    QList<Configuracion> rows = m_settings.configuraciones().value().value_or(QList<Configuracion>{});
    // Only rows that were not loaded yet are fetched; a loaded but empty list is used as it is.
    if (!m_settings.configuraciones().value())
        rows = co_await m_settings.refresh();
    const QList<Config> configs = UtilsApiService::convertConfiguracionToConfigList(rows);
    const QString branchId = Utils::getValueByCfg(configs, QStringLiteral("BRANCH_ID"));
    const QString listaPrecio = Utils::getValueByCfg(configs, QStringLiteral("LISTA_PRECIO_ERP"));
    const QString clave = a.clave.value_or(QString());
    const QString what = conceptOf(kind);
    CorvaneApiService api(&m_stores.firebird(), &m_stores.sqlite());

    m_messages.showCustomSnackBar(QStringLiteral("Iniciando sincronización de ") + what + clave, true);

    // This must come before the local write further down, because the detail carries the previous
    // price and stock read from the local row. Read afterwards, they could already be the new ones
    // and no difference would show. It gives none only when there is no service; an empty or
    // unknown key throws.
    const std::optional<Articulo> found = co_await detail(service, clave);
    if (!found)
        throw Failure(kNotInVelnor);
    const Articulo e = *found;

    const PlatformLookup<Articulo> lookup = co_await api.findArtByClave(clave);
    // A look-up that failed says nothing about the platform: nothing is pushed or stored.
    if (lookup.failed())
        co_return SyncResult{QStringLiteral("Error durante la sincronización: ") + lookup.error, SnackBarType::danger,
                             std::nullopt};
    // The same absence is reported in two ways: an image push throws, while stock and price return
    // a danger result.
    if (!lookup.value && kind == TypeArticleSync::images)
        throw Failure(kNoImagesTarget);
    if (!lookup.value)
        co_return SyncResult{QStringLiteral("Error durante la sincronización: ") + kNotOnPlatform, SnackBarType::danger,
                             std::nullopt};
    Articulo p = *lookup.value;

    bool done = false;
    try {
        // Carries the article's identity with both lists empty. The price or stock branch adds one
        // entry and raises the matching flag; the image branch uses saveDirectArt instead and
        // leaves this unsent.
        ArticuloSimple push;
        push.empresaId = empresa;
        push.sucursalId = sucursal;
        push.clave = a.clave;
        push.sku = a.sku;
        push.nombre = a.nombre;
        push.costoUnidad = a.costoUnidad;
        push.existenciaPublicaciones = std::vector<ExistenciaPublicacion>{};
        push.preciosPublicacion = std::vector<PrecioPublicacion>{};

        // The ERP's detail goes to the local store whichever aspect was asked for, and also when
        // the comparison below then finds nothing to push.
        std::vector<Articulo> refreshed(1, e);
        if (useSyncService)
            co_await m_stores.firebird().syncArticulos(std::move(refreshed), empresa, sucursal);
        else
            co_await m_stores.sqlite().articuloDao().syncFromVelnor(std::move(refreshed), empresa, sucursal);
        AppLogger::instance().log(LogLevel::info, QStringLiteral("SINCRONIZANDO DATOS DE ARTÍCULO A CORVANE: ") + clave,
                                  QStringLiteral("DesktopSyncService"), clave);

        if (kind == TypeArticleSync::images) {
            // Merges by URL, starting from the platform's images. One that the ERP also has is
            // marked true, and one that only the ERP has is added as false. With u1 on the
            // platform and u1, u2 in the ERP, the list becomes u1 true, u2 false.
            std::vector<Imagen> list = p.imagenes.value_or(std::vector<Imagen>{});
            for (Imagen image : e.imagenes.value_or(std::vector<Imagen>{})) {
                auto same = std::find_if(list.begin(), list.end(),
                                         [&](const Imagen &mine) { return urlOf(mine) == urlOf(image); });
                if (same != list.end()) {
                    same->sincronizada = true;
                } else {
                    image.sincronizada = false;
                    list.push_back(image);
                }
            }
            // An unset flag counts as a change just like false, so a platform image that the ERP
            // lacks and that was never marked also triggers a save.
            const bool changed = std::any_of(list.begin(), list.end(),
                                             [](const Imagen &i) { return !i.sincronizada || !*i.sincronizada; });
            if (!changed) {
                p.imagenes = list;
                co_return SyncResult{QStringLiteral("No hay cambios en las imágenes"), SnackBarType::info, p};
            }
            Articulo marked = p;
            marked.imagenes = std::vector<Imagen>{};
            // Tests whether the flag is set, not its value. New images, marked false, are
            // therefore sent, while platform images with no flag are left out of the saved list.
            for (const Imagen &i : list)
                if (i.sincronizada)
                    marked.imagenes->push_back(i);
            const std::optional<Articulo> saved = co_await saveDirectArt(marked);
            // Thrown inside the try block, so the user gets a danger result. saveDirectArt has
            // already shown its own message if the look-up was what failed.
            if (!saved)
                throw Failure(QStringLiteral("Error al guardar imágenes del artículo en Corvane"));
            // The returned copy shows the whole merged list, including the images that were left
            // out of the save.
            p.imagenes = list;
            done = true;
        } else if (kind == TypeArticleSync::prices) {
            const bool hasRow = e.preciosPublicacion && !e.preciosPublicacion->empty();
            // Only the first price row counts; no row, or a row without a price, is treated as 0.
            const double price = hasRow ? e.preciosPublicacion->front().precio.value_or(0.0) : 0.0;
            // Both values are filled in before the comparison, so the "no changes" result can
            // display them too.
            p.precioAnterior = e.precioAnterior;
            p.precioActual = price;
            // Exact comparison, without tolerance. A previous 100 against an ERP price of 120
            // sends an entry of 120; 100 against 100 returns here and sends nothing.
            if (e.precioAnterior && *e.precioAnterior == price)
                co_return SyncResult{QStringLiteral("No hay cambios en el precio"), SnackBarType::info, p};
            PrecioPublicacion entry;
            if (hasRow)
                entry.claveListaPrecio = e.preciosPublicacion->front().claveListaPrecio;
            entry.precio = price;
            push.diferenciaPrecio = true;
            push.preciosPublicacion->push_back(entry);
        } else {
            const bool hasRow = e.existenciaPublicaciones && !e.existenciaPublicaciones->empty();
            // Read like the price: first row only, 0 when it is missing. For a package, detail has
            // already reduced the rows to the one with the computed stock.
            const double stock = hasRow ? e.existenciaPublicaciones->front().existencia.value_or(0.0) : 0.0;
            p.existenciasAnterior = e.existenciasAnterior;
            p.existenciasActual = stock;
            if (e.existenciasAnterior && *e.existenciasAnterior == stock) {
                p.existenciasAnterior = e.existencias;
                co_return SyncResult{QStringLiteral("No hay cambios en la existencia"), SnackBarType::info, p};
            }
            ExistenciaPublicacion entry;
            if (hasRow)
                entry.claveAlmacen = e.existenciaPublicaciones->front().claveAlmacen;
            entry.existencia = stock;
            push.diferenciaExistencia = true;
            push.existenciaPublicaciones->push_back(entry);
        }
        // An image push raises neither flag, so it skips this call and keeps the outcome set in
        // its own branch.
        if (push.diferenciaPrecio || push.diferenciaExistencia)
            done = co_await api.enviarArtCorvane(push, branchId, listaPrecio);
        if (done)
            m_messages.success(QStringLiteral("Sincronización de artículo completada"));
    } catch (const std::exception &failure) {
        co_return SyncResult{QStringLiteral("Error durante la sincronización: ") + failureText(failure),
                             SnackBarType::danger, p};
    }
    if (done)
        co_return SyncResult{QStringLiteral("Sincronización de ") + what + QStringLiteral("completada"),
                             SnackBarType::success, p};
    // Reached when the platform call returned false without throwing.
    co_return SyncResult{QStringLiteral("No se realizaron cambios en el artículo"), SnackBarType::info, p};
}

// Reads the platform's copy again and changes only its image list, so the other fields are saved
// as the platform has them, not as the caller's article has them.
QCoro::Task<std::optional<Articulo>> ArticleActions::saveDirectArt(Articulo g) {
    CorvaneApiService api(&m_stores.firebird(), &m_stores.sqlite());
    const PlatformLookup<Articulo> lookup = co_await api.findArtByClave(g.clave.value_or(QString()));
    if (lookup.failed()) {
        m_messages.danger(lookup.error);
        co_return std::nullopt;
    }
    if (!lookup.value) {
        m_messages.danger(kNotOnPlatform);
        co_return std::nullopt;
    }
    Articulo p = *lookup.value;
    p.imagenes = g.imagenes;
    co_return co_await api.saveArtCorvane(p);
}

QCoro::Task<bool> ArticleActions::deleteArt(Articulo a) {
    // These fields are for the local row; the platform deletion uses only the id of the copy found
    // there.
    a.eliminado = true;
    a.syncParcial = QStringLiteral("N");
    a.empresaApiId = Preferences::empresaId();
    a.sucursalApiId = Preferences::sucursalId();
    CorvaneApiService api(&m_stores.firebird(), &m_stores.sqlite());
    const PlatformLookup<Articulo> lookup = co_await api.findArtByClave(a.clave.value_or(QString()));
    // Not knowing whether the platform has it is not "absent": nothing is recorded locally.
    if (lookup.failed()) {
        m_messages.danger(kDeleteFailed);
        co_return false;
    }
    // An article the platform does not have needs no deletion there and shows no message, but is
    // still recorded locally as deleted.
    if (lookup.value) {
        // The platform goes first: if it refuses, the method ends before the local row is marked,
        // so the row does not claim a deletion that did not happen.
        const bool deleted = co_await api.deleteArtCorvane(lookup.value->id.value_or(0));
        if (!deleted) {
            m_messages.danger(kDeleteFailed);
            co_return false;
        }
        m_messages.success(kDeleted);
    }
    LocalArticles local(m_stores, m_ui.useSyncService());
    // Passing true lets the write create the row when the key has none, in either store, unlike
    // updateArt.
    const std::optional<Articulo> written = co_await local.writeByClave(a, true);
    co_return written.has_value();
}

QCoro::Task<std::optional<Articulo>> ArticleActions::updateArt(Articulo a) {
    LocalArticles local(m_stores, m_ui.useSyncService());
    // SQLite stores an article that has no row yet; Firebird writes only an existing row.
    co_return co_await local.writeByClave(a, !local.firebird());
}

// The caller's article is changed in place and used again after the write, so it must stay alive
// until the task completes.
QCoro::Task<std::optional<Articulo>> ArticleActions::discard(Articulo &articulo) {
    articulo.syncParcial = QStringLiteral("N");
    const std::optional<Articulo> written = co_await updateArt(articulo);
    if (!written) {
        // Puts the article back to "S" so that what the caller shows matches the row that was not
        // written.
        articulo.syncParcial = QStringLiteral("S");
        m_messages.danger(kDiscardFailed);
    }
    co_return written;
}

} // namespace corvane
