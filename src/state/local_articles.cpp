/*
 * Reads and writes articles in one of two local stores, picked by the flag given at construction.
 * The reads and the write take company and branch from the preferences before they first suspend,
 * so one call keeps to one pair even if the session changes while it waits. Reading and writing by
 * key turn exceptions into a result the caller can test; paging and counting let them through.
 */
#include "state/local_articles.h"

#include "core/log/debug_output.h"
#include "core/preferences/preferences.h"
#include "state/app_stores.h"
#include "store/firebird/firebird_bd.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/articulo_dao.h"

#include <exception>

namespace corvane {

QCoro::Task<LocalArticleRead> LocalArticles::byClave(QString clave, bool eliminado) {
    const qint64 empresa = Preferences::empresaId();
    const qint64 sucursal = Preferences::sucursalId();
    LocalArticleRead read;
    try {
        if (m_firebird) {
            FirebirdBD &fb = m_stores.firebird();
            const FirebirdRead<Articulo> found = co_await fb.getArticuloByClave(clave, sucursal, empresa, eliminado);
            if (found.failed) {
                read.failed = true;
                read.error = found.error;
                co_return read;
            }
            // An absent row leaves read.row empty with failed unset, which a caller can tell from
            // a failed read. A found row enters read only after its stock and price rows have
            // arrived, so an exception in either gives a failure and not an article with half its
            // lists.
            if (found.value) {
                Articulo row = *found.value;
                row.existenciaPublicaciones = co_await fb.getExistenciasPublicacion(clave, empresa, sucursal, false);
                row.preciosPublicacion = co_await fb.getPreciosPublicacion(clave, empresa, sucursal, false);
                read.row = std::move(row);
            }
        } else {
            read.row = co_await m_stores.sqlite().articuloDao().getByClave(clave, sucursal, empresa, eliminado);
        }
    } catch (const std::exception &e) {
        read = {};
        read.failed = true;
        read.error = QString::fromUtf8(e.what());
    }
    co_return read;
}

QCoro::Task<std::vector<Articulo>> LocalArticles::partialPage(int pageSize, int page, QString search,
                                                              std::optional<QString> categoria,
                                                              std::optional<QString> departamento,
                                                              Existencias existencias) {
    const qint64 empresa = Preferences::empresaId();
    const qint64 sucursal = Preferences::sucursalId();
    if (m_firebird) {
        FirebirdArticulosQuery query;
        query.nombre = search;
        query.syncParcial = true;
        query.liveOnly = true;
        co_return co_await m_stores.firebird().getArticulos(empresa, pageSize, page, sucursal, query);
    }
    ArticuloListFilter filter;
    filter.nombre = search;
    filter.claveCategoria = std::move(categoria);
    filter.claveDepartamento = std::move(departamento);
    filter.existencias = existencias;
    co_return co_await m_stores.sqlite().articuloDao().getList(empresa, pageSize, page, sucursal, true, filter);
}

QCoro::Task<qint64> LocalArticles::count(bool syncParcial) {
    const qint64 empresa = Preferences::empresaId();
    const qint64 sucursal = Preferences::sucursalId();
    if (m_firebird)
        co_return co_await m_stores.firebird().countArticulos(empresa, sucursal, syncParcial);
    // Without syncParcial the filter is left out instead of being passed as false, so rows count
    // whether or not they were chosen for partial sync.
    co_return co_await m_stores.sqlite().articuloDao().count(empresa, sucursal,
                                                             syncParcial ? std::optional<bool>(true) : std::nullopt);
}

QCoro::Task<std::optional<Articulo>> LocalArticles::writeByClave(Articulo articulo, bool insertWhenMissing) {
    // The stamp replaces whatever company and branch the article brought. The lookups below
    // dereference both, so it has to come first.
    articulo.empresaApiId = Preferences::empresaId();
    articulo.sucursalApiId = Preferences::sucursalId();
    const QString clave = articulo.clave.value_or(QString());
    try {
        if (m_firebird) {
            FirebirdBD &fb = m_stores.firebird();
            const FirebirdRead<Articulo> found =
                co_await fb.getArticuloByClave(clave, *articulo.sucursalApiId, *articulo.empresaApiId, false);
            // A failed lookup must not pass for an absent row: with insertWhenMissing set, it
            // would lead to inserting a key that may already be stored.
            if (found.failed)
                co_return std::nullopt;
            bool written = false;
            if (found.value) {
                // The update goes by the id of the row found here, not by the one the article
                // carried.
                articulo.id = found.value->id;
                written = co_await fb.updateArticulo(articulo);
            } else if (insertWhenMissing) {
                // An id brought from elsewhere does not belong to this store, so it is dropped
                // before the insert.
                articulo.id.reset();
                written = co_await fb.insertArticulo(articulo);
            }
            // Also reached with no row found and inserting not allowed, since written then stays
            // false.
            if (!written)
                co_return std::nullopt;
            co_return articulo;
        }
        ArticuloDao &dao = m_stores.sqlite().articuloDao();
        // The lookup overwrites any id the article carried; an empty one reaches save only when
        // inserting is allowed.
        articulo.id = co_await dao.findId(clave, *articulo.sucursalApiId, *articulo.empresaApiId, false);
        if (!articulo.id && !insertWhenMissing)
            co_return std::nullopt;
        co_return co_await dao.save(articulo);
    } catch (const std::exception &e) {
        DebugOutput::print(QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

} // namespace corvane
