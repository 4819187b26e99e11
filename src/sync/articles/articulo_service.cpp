/*
 * Passes article counts, upserts and key lookups to the DAO of the caller's SQLite database. The
 * three methods share one shape: the DAO call runs inside a try block, an exception is kept in
 * `failure`, and once the handler has ended its text is printed and nullopt returned.
 */
#include "sync/articles/articulo_service.h"

#include "core/helpers/failure.h"
#include "core/log/debug_output.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/articulo_dao.h"
#include "sync/articles/sync_failure_text.h"

namespace corvane {

QCoro::Task<std::optional<qint64>> ArticuloService::getCount(CorvaneErpBd &db, std::optional<bool> syncParcial) {
    std::exception_ptr failure;
    try {
        const qint64 count = co_await db.articuloDao().count(m_empresaId, m_sucursalId, syncParcial);
        co_return count;
    } catch (...) {
        failure = std::current_exception();
    }
    DebugOutput::print(syncFailureText(failure));
    co_return std::nullopt;
}

QCoro::Task<std::optional<Articulo>> ArticuloService::updateArticulo(Articulo articulo, CorvaneErpBd &db) {
    std::exception_ptr failure;
    try {
        // An article that already has an id goes straight to save. Without one the lookup needs a
        // key, and a missing key ends in nullopt just as a DAO failure does.
        if (!articulo.id) {
            if (!articulo.clave)
                throw Failure(QStringLiteral("El artículo no tiene clave"));
            const std::optional<Articulo> stored =
                co_await db.articuloDao().getByClave(*articulo.clave, m_sucursalId, m_empresaId, false);
            if (stored)
                articulo.id = stored->id;
        }
        std::optional<Articulo> saved = co_await db.articuloDao().save(std::move(articulo));
        co_return saved;
    } catch (...) {
        failure = std::current_exception();
    }
    DebugOutput::print(syncFailureText(failure));
    co_return std::nullopt;
}

QCoro::Task<std::optional<Articulo>> ArticuloService::getLocalArticuloByClave(QString clave, CorvaneErpBd &db) {
    std::exception_ptr failure;
    try {
        // Nullopt stands both for a key with no live row and for a failed read; only the console
        // output tells them apart.
        std::optional<Articulo> found = co_await db.articuloDao().getByClave(clave, m_sucursalId, m_empresaId, false);
        co_return found;
    } catch (...) {
        failure = std::current_exception();
    }
    DebugOutput::print(syncFailureText(failure));
    co_return std::nullopt;
}

} // namespace corvane
