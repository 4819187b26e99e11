/*
 * Serves the article pass from the shared Firebird database by forwarding each call to `m_db`. Its
 * main work is translating results: the database object reports trouble through a `failed` flag or
 * a false return, and the methods here turn that into an exception, a skipped write or a cautious
 * answer, depending on what the caller would do with it. Lists and articles are moved through, not
 * copied.
 */
#include "sync/articles/firebird_art_sync_store.h"

#include "core/helpers/failure.h"
#include "store/firebird/firebird_bd.h"

namespace corvane {

QCoro::Task<QList<Configuracion>> FirebirdArtSyncStore::getConfiguraciones(qint64 empresaId, qint64 sucursalId) {
    QList<Configuracion> rows = co_await m_db.getConfiguraciones(empresaId, sucursalId);
    co_return rows;
}

// Keeps "no such row" apart from "could not read". An empty result means the read worked and found
// nothing; a failed read throws with the key and the store's error text, since an empty answer
// could make the caller treat a held article as new.
QCoro::Task<std::optional<Articulo>> FirebirdArtSyncStore::findArticulo(QString clave, qint64 sucursalId,
                                                                        qint64 empresaId, bool eliminado) {
    FirebirdRead<Articulo> read = co_await m_db.getArticuloByClave(clave, sucursalId, empresaId, eliminado);
    if (read.failed)
        throw Failure(QStringLiteral("No se pudo leer el artículo ") + clave + QStringLiteral(" de la base local: ") +
                      read.error);
    co_return read.value;
}

QCoro::Task<int> FirebirdArtSyncStore::syncArticulos(std::vector<Articulo> articulos, qint64 empresaId,
                                                     qint64 sucursalId) {
    const int inserted = co_await m_db.syncArticulos(std::move(articulos), empresaId, sucursalId);
    co_return inserted;
}

QCoro::Task<int> FirebirdArtSyncStore::syncCategorias(std::vector<Categoria> categorias, qint64 empresaId,
                                                      qint64 sucursalId) {
    const int stored = co_await m_db.syncCategorias(std::move(categorias), empresaId, sucursalId);
    co_return stored;
}

QCoro::Task<int> FirebirdArtSyncStore::syncEtiquetas(std::vector<Etiqueta> etiquetas, qint64 empresaId,
                                                     qint64 sucursalId) {
    const int stored = co_await m_db.syncEtiquetas(std::move(etiquetas), empresaId, sucursalId);
    co_return stored;
}

// Reads first to choose between update and insert. A failed read looks like a missing row once the
// flag is ignored, and inserting then could store the setting twice.
QCoro::Task<> FirebirdArtSyncStore::saveSetting(QString nombre, QString valor, qint64 empresaId, qint64 sucursalId) {
    FirebirdRead<Configuracion> read = co_await m_db.getConfiguracion(nombre, empresaId, sucursalId);
    if (read.failed)
        co_return; // already logged; never write on a failed read
    // An existing row is the base for the update, with the new value put in; a new row has no id
    // and no initial sync date.
    Configuracion row = read.value ? read.value->copyWith(valor)
                                   : Configuracion{.id = std::nullopt,
                                                   .empresaApiId = empresaId,
                                                   .sucursalApiId = sucursalId,
                                                   .nombre = nombre,
                                                   .valor = valor,
                                                   .fechaSincronizacionInicial = std::nullopt};
    if (read.value) {
        co_await m_db.updateConfiguracion(row);
    } else {
        co_await m_db.insertConfiguracion(row);
    }
}

// Writes the article over its live row, or inserts it when there is none. The deleted flag is not
// set here: the caller's article must already carry it. A failed read throws before anything is
// written, while a refused write is returned as false.
QCoro::Task<bool> FirebirdArtSyncStore::markDeleted(Articulo articulo, qint64 empresaId, qint64 sucursalId) {
    const QString clave = articulo.clave.value_or(QString());
    FirebirdRead<Articulo> read = co_await m_db.getArticuloByClave(clave, sucursalId, empresaId, false);
    if (read.failed)
        throw Failure(QStringLiteral("No se pudo leer el artículo ") + clave + QStringLiteral(" de la base local: ") +
                      read.error);
    if (!read.value) {
        const bool inserted = co_await m_db.insertArticulo(std::move(articulo));
        co_return inserted;
    }
    // The incoming article takes the local row's id, so the update hits that row whatever id it
    // came with.
    articulo.id = read.value->id;
    const bool updated = co_await m_db.updateArticulo(std::move(articulo));
    co_return updated;
}

QCoro::Task<std::vector<Articulo>> FirebirdArtSyncStore::getArticulosParciales(qint64 empresaId, int page,
                                                                               qint64 sucursalId) {
    FirebirdArticulosQuery query;
    query.syncParcial = true;
    // Pages start at 1 and hold 100 articles, so page 3 covers the 201st to the 300th.
    std::vector<Articulo> articulos = co_await m_db.getArticulos(empresaId, 100, page, sucursalId, query);
    co_return articulos;
}

QCoro::Task<std::vector<ArticuloSimple>> FirebirdArtSyncStore::getDiferencias(qint64 empresaId, int page,
                                                                              qint64 sucursalId, bool syncParcial) {
    // No page size is passed, unlike for the partial articles: the query sets it itself. With the
    // 50 entries per page that the interface promises, page 2 begins at the 51st.
    std::vector<ArticuloSimple> entries = co_await m_db.getDifferencesInArts(empresaId, page, sucursalId, syncParcial);
    co_return entries;
}

QCoro::Task<bool> FirebirdArtSyncStore::isMarkedDeleted(QString clave, qint64 empresaId, qint64 sucursalId) {
    // The Firebird difference pages list every article of the company and branch, those marked
    // deleted included; a failed read counts as deleted, so nothing is pushed on its strength.
    FirebirdRead<Articulo> read = co_await m_db.getArticuloByClave(clave, sucursalId, empresaId, true);
    co_return read.failed || read.value.has_value();
}

QCoro::Task<> FirebirdArtSyncStore::markPendientes(ArticuloSimple entry, qint64 empresaId, qint64 sucursalId) {
    // The key is copied before the entry is moved away, because the error message below still
    // needs it.
    const QString clave = entry.clave.value_or(QString());
    const bool marked = co_await m_db.markPendientes(std::move(entry), empresaId, sucursalId);
    if (!marked)
        throw Failure(QStringLiteral("No se pudo registrar el cambio pendiente del artículo ") + clave);
}

QCoro::Task<> FirebirdArtSyncStore::clearPendientes(ArticuloSimple entry, qint64 empresaId, qint64 sucursalId) {
    const QString clave = entry.clave.value_or(QString());
    const bool cleared = co_await m_db.clearPendientes(std::move(entry), empresaId, sucursalId);
    // A mark that could not be removed is reported instead of ignored: the change stays pending
    // although the platform has accepted it.
    if (!cleared)
        throw Failure(QStringLiteral("No se pudo quitar el cambio enviado del artículo ") + clave);
}

QCoro::Task<PaginaPendientes> FirebirdArtSyncStore::getPendientes(qint64 empresaId, qint64 sucursalId, bool syncParcial,
                                                                  std::optional<QString> after) {
    // `after` tells the store where the previous page ended; none asks for the first page.
    PaginaPendientes page = co_await m_db.getPendientes(empresaId, sucursalId, syncParcial, std::move(after));
    co_return page;
}

QCoro::Task<qint64> FirebirdArtSyncStore::countArticulos(qint64, qint64) {
    const qint64 count = co_await m_db.countAll(false);
    co_return count;
}

} // namespace corvane
