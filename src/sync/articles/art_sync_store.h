#pragma once

#include "core/settings/configuracion.h"
#include "records/articulo.h"
#include "records/articulo_simple.h"
#include "records/categoria.h"
#include "records/etiqueta.h"
#include "records/pagina_pendientes.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

// The local store as the article pass sees it: the Firebird store shared with the external
// service, or the SQLite database. One object per pass, over a store handle that outlives it.
//
// Reads that decide a write never answer "not found" for a read that failed: they throw, so
// the caller skips what depended on them.
class ArtSyncStore {
public:
    virtual ~ArtSyncStore() = default;

    virtual bool isFirebird() const = 0;

    // The settings rows of the company and branch. Throws when they cannot be read.
    virtual QCoro::Task<QList<Configuracion>> getConfiguraciones(qint64 empresaId, qint64 sucursalId) = 0;
    // The row of that key, branch and company whose deleted flag is `eliminado`, or none.
    virtual QCoro::Task<std::optional<Articulo>> findArticulo(QString clave, qint64 sucursalId, qint64 empresaId,
                                                              bool eliminado) = 0;
    // True when that row exists (the pass needs no more than that); a failed read throws.
    virtual QCoro::Task<bool> hasArticulo(QString clave, qint64 sucursalId, qint64 empresaId, bool eliminado) {
        const std::optional<Articulo> found = co_await findArticulo(std::move(clave), sucursalId, empresaId, eliminado);
        co_return found.has_value();
    }
    // hasArticulo of each key, in the keys' order; a store that can answers them all in one read.
    virtual QCoro::Task<std::vector<bool>> hasArticulos(QStringList claves, qint64 sucursalId, qint64 empresaId,
                                                        bool eliminado) {
        std::vector<bool> held;
        held.reserve(size_t(claves.size()));
        for (QString &clave : claves) {
            const bool found = co_await hasArticulo(std::move(clave), sucursalId, empresaId, eliminado);
            held.push_back(found);
        }
        co_return held;
    }
    // Upserts the articles with their stock and price rows; the number of new rows.
    virtual QCoro::Task<int> syncArticulos(std::vector<Articulo> articulos, qint64 empresaId, qint64 sucursalId) = 0;
    // Stores the categories (tags) whose key is not held yet; the number stored.
    virtual QCoro::Task<int> syncCategorias(std::vector<Categoria> categorias, qint64 empresaId, qint64 sucursalId) = 0;
    virtual QCoro::Task<int> syncEtiquetas(std::vector<Etiqueta> etiquetas, qint64 empresaId, qint64 sucursalId) = 0;
    // Writes the settings row of that name, company and branch (inserted or updated).
    virtual QCoro::Task<> saveSetting(QString nombre, QString valor, qint64 empresaId, qint64 sucursalId) = 0;
    // Marks the article deleted: its row not marked deleted takes the article's values (the
    // row is made when there is none). True when the mark was written.
    virtual QCoro::Task<bool> markDeleted(Articulo articulo, qint64 empresaId, qint64 sucursalId) = 0;
    // One page (from 1) of 100 articles chosen for partial synchronisation.
    virtual QCoro::Task<std::vector<Articulo>> getArticulosParciales(qint64 empresaId, int page, qint64 sucursalId) = 0;
    // One page (from 1) of 50 price-and-stock entries, one per article of the page.
    virtual QCoro::Task<std::vector<ArticuloSimple>> getDiferencias(qint64 empresaId, int page, qint64 sucursalId,
                                                                    bool syncParcial) = 0;
    // True when the entry of a difference page belongs to an article marked deleted (a store whose
    // difference pages may hold such articles looks it up).
    virtual QCoro::Task<bool> isMarkedDeleted(QString clave, qint64 empresaId, qint64 sucursalId) = 0;
    // Price-and-stock changes kept until the platform accepted them. The upsert marks each
    // row whose write makes it differ; these mark the rows of a difference entry, take the
    // marks away once the platform accepted the entry (only where the stored value is still
    // the one pushed), and read them page by page with their stored values. Throw on failure.
    virtual QCoro::Task<> markPendientes(ArticuloSimple entry, qint64 empresaId, qint64 sucursalId) = 0;
    virtual QCoro::Task<> clearPendientes(ArticuloSimple entry, qint64 empresaId, qint64 sucursalId) = 0;
    virtual QCoro::Task<PaginaPendientes> getPendientes(qint64 empresaId, qint64 sucursalId, bool syncParcial,
                                                        std::optional<QString> after) = 0;
    // The local article count of the summary.
    virtual QCoro::Task<qint64> countArticulos(qint64 empresaId, qint64 sucursalId) = 0;
};

} // namespace corvane
