/*
 * Forwards the article pass's storage calls to the data access objects of one SQLite database,
 * reached through m_db. Apart from that reference the class has no state, and it catches nothing,
 * so an exception from a data access object travels through co_await to the caller. Logic of its
 * own is confined to a few places: the batch lookup, the shortcut for an empty article list, the
 * building of a settings row and the id taken over in markDeleted. Parameters come by value
 * because a suspended coroutine keeps copies in its frame, where a reference could dangle.
 */
#include "sync/articles/sqlite_art_sync_store.h"

#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/articulo_dao.h"
#include "store/sqlite/daos/categoria_dao.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "store/sqlite/daos/etiqueta_dao.h"
#include "store/sqlite/daos/pendiente_publicacion_dao.h"

namespace corvane {

// The settings come as a std::vector while the store interface promises a QList, so the rows are
// copied across in the same order.
QCoro::Task<QList<Configuracion>> SqliteArtSyncStore::getConfiguraciones(qint64 empresaId, qint64 sucursalId) {
    std::vector<Configuracion> rows = co_await m_db.configuracionesDao().getList(empresaId, sucursalId);
    co_return QList<Configuracion>(rows.begin(), rows.end());
}

// The branch id comes before the company id here and in the hasArticulo pair, the reverse of most
// methods of this class. Both are qint64, so the compiler accepts swapped arguments.
QCoro::Task<std::optional<Articulo>> SqliteArtSyncStore::findArticulo(QString clave, qint64 sucursalId,
                                                                      qint64 empresaId, bool eliminado) {
    std::optional<Articulo> found = co_await m_db.articuloDao().getByClave(clave, sucursalId, empresaId, eliminado);
    co_return found;
}

QCoro::Task<bool> SqliteArtSyncStore::hasArticulo(QString clave, qint64 sucursalId, qint64 empresaId, bool eliminado) {
    const std::optional<qint64> id = co_await m_db.articuloDao().findId(clave, sucursalId, empresaId, eliminado);
    co_return id.has_value();
}

// Entry i of the result answers claves[i], repeated keys included: with only "A1" stored, {"A1",
// "B2", "A1"} gives {true, false, true}. An empty list gives an empty vector.
QCoro::Task<std::vector<bool>> SqliteArtSyncStore::hasArticulos(QStringList claves, qint64 sucursalId, qint64 empresaId,
                                                                bool eliminado) {
    // One job for the whole list: the same reads as hasArticulo, one round trip to the worker.
    auto job = [claves = std::move(claves), sucursalId, empresaId, eliminado](SqlSession &session) {
        std::vector<bool> held;
        held.reserve(size_t(claves.size()));
        for (const QString &clave : claves)
            held.push_back(ArticuloDao::findIdIn(session, clave, sucursalId, empresaId, eliminado).has_value());
        return held;
    };
    // The job is moved in and owns the key list, so it refers to nothing in this frame while it
    // runs on the worker.
    std::vector<bool> held = co_await m_db.run(std::move(job));
    co_return held;
}

QCoro::Task<int> SqliteArtSyncStore::syncArticulos(std::vector<Articulo> articulos, qint64 empresaId,
                                                   qint64 sucursalId) {
    // An empty batch ends here with 0 and does not reach the database; the category and tag
    // versions have no such shortcut and pass an empty list on.
    if (articulos.empty())
        co_return 0;
    const int inserted = co_await m_db.articuloDao().syncFromVelnor(std::move(articulos), empresaId, sucursalId);
    co_return inserted;
}

QCoro::Task<int> SqliteArtSyncStore::syncCategorias(std::vector<Categoria> categorias, qint64 empresaId,
                                                    qint64 sucursalId) {
    const int stored = co_await m_db.categoriaDao().syncCategorias(std::move(categorias), empresaId, sucursalId);
    co_return stored;
}

QCoro::Task<int> SqliteArtSyncStore::syncEtiquetas(std::vector<Etiqueta> etiquetas, qint64 empresaId,
                                                   qint64 sucursalId) {
    const int stored = co_await m_db.etiquetaDao().syncEtiquetas(std::move(etiquetas), empresaId, sucursalId);
    co_return stored;
}

// The row is built from scratch: just these four fields are set, and the others keep the defaults
// of Configuracion.
QCoro::Task<> SqliteArtSyncStore::saveSetting(QString nombre, QString valor, qint64 empresaId, qint64 sucursalId) {
    Configuracion row;
    row.empresaApiId = empresaId;
    row.sucursalApiId = sucursalId;
    row.nombre = std::move(nombre);
    row.valor = std::move(valor);
    co_await m_db.configuracionesDao().saveDataResponsive(std::move(row));
}

// Saves the article as the caller passes it, changing nothing but its id; any deletion mark must
// already be set on it. The result is true when the save hands back an article.
QCoro::Task<bool> SqliteArtSyncStore::markDeleted(Articulo articulo, qint64 empresaId, qint64 sucursalId) {
    // Looks for the row not marked deleted under the same key. An article without a key is looked
    // up with an empty string.
    const std::optional<Articulo> live =
        co_await m_db.articuloDao().getByClave(articulo.clave.value_or(QString()), sucursalId, empresaId, false);
    // Taking over the stored id ties the save to the existing row: an article arriving with id 7
    // whose live row has id 42 is saved with 42. Without a live row it keeps its own id.
    if (live)
        articulo.id = live->id;
    const std::optional<Articulo> saved = co_await m_db.articuloDao().save(std::move(articulo));
    co_return saved.has_value();
}

QCoro::Task<std::vector<Articulo>> SqliteArtSyncStore::getArticulosParciales(qint64 empresaId, int page,
                                                                             qint64 sucursalId) {
    std::vector<Articulo> articulos = co_await m_db.articuloDao().getList(empresaId, 100, page, sucursalId, true);
    co_return articulos;
}

QCoro::Task<std::vector<ArticuloSimple>> SqliteArtSyncStore::getDiferencias(qint64 empresaId, int page,
                                                                            qint64 sucursalId, bool syncParcial) {
    std::vector<ArticuloSimple> entries =
        co_await m_db.articuloDao().getDiferencias(empresaId, page, sucursalId, syncParcial);
    co_return entries;
}

// The data access object is a temporary, but it lives until the whole co_await expression ends, so
// it is still there when the suspended call resumes. The clear and page calls rely on the same
// rule.
QCoro::Task<> SqliteArtSyncStore::markPendientes(ArticuloSimple entry, qint64 empresaId, qint64 sucursalId) {
    co_await PendientePublicacionDao(m_db).mark(std::move(entry), empresaId, sucursalId);
}

QCoro::Task<> SqliteArtSyncStore::clearPendientes(ArticuloSimple entry, qint64 empresaId, qint64 sucursalId) {
    co_await PendientePublicacionDao(m_db).clear(std::move(entry), empresaId, sucursalId);
}

QCoro::Task<PaginaPendientes> SqliteArtSyncStore::getPendientes(qint64 empresaId, qint64 sucursalId, bool syncParcial,
                                                                std::optional<QString> after) {
    PaginaPendientes page =
        co_await PendientePublicacionDao(m_db).getPage(empresaId, sucursalId, syncParcial, std::move(after));
    co_return page;
}

QCoro::Task<qint64> SqliteArtSyncStore::countArticulos(qint64 empresaId, qint64 sucursalId) {
    const qint64 count = co_await m_db.articuloDao().count(empresaId, sucursalId);
    co_return count;
}

} // namespace corvane
