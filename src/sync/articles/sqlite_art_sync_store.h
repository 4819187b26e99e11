/*
 * Declares the SQLite implementation of the store interface that the article pass works against,
 * so the pass can run without knowing the database. Its methods are coroutines working through one
 * borrowed database object. Callers await them and see storage failures as exceptions.
 */
#pragma once

#include "sync/articles/art_sync_store.h"

namespace corvane {

// A forward declaration is enough, since the header only holds a reference; the full type is
// needed in the source file.
class CorvaneErpBd;

// The article pass over the SQLite database; its failures reach the caller.
class SqliteArtSyncStore final : public ArtSyncStore {
public:
    // Keeps a reference to db without taking ownership, so the database must outlive this store.
    explicit SqliteArtSyncStore(CorvaneErpBd &db)
        : m_db(db) {}

    // A fixed answer that lets code holding only the base interface tell this store from a
    // Firebird one.
    bool isFirebird() const override { return false; }
    QCoro::Task<QList<Configuracion>> getConfiguraciones(qint64 empresaId, qint64 sucursalId) override;
    QCoro::Task<bool> hasArticulo(QString clave, qint64 sucursalId, qint64 empresaId, bool eliminado) override;
    // Answers in the order of claves, one entry for each key, so callers can match results by
    // index.
    QCoro::Task<std::vector<bool>> hasArticulos(QStringList claves, qint64 sucursalId, qint64 empresaId,
                                                bool eliminado) override;
    QCoro::Task<std::optional<Articulo>> findArticulo(QString clave, qint64 sucursalId, qint64 empresaId,
                                                      bool eliminado) override;
    // Returns 0 for an empty list without using the database.
    QCoro::Task<int> syncArticulos(std::vector<Articulo> articulos, qint64 empresaId, qint64 sucursalId) override;
    QCoro::Task<int> syncCategorias(std::vector<Categoria> categorias, qint64 empresaId, qint64 sucursalId) override;
    QCoro::Task<int> syncEtiquetas(std::vector<Etiqueta> etiquetas, qint64 empresaId, qint64 sucursalId) override;
    QCoro::Task<> saveSetting(QString nombre, QString valor, qint64 empresaId, qint64 sucursalId) override;
    // True when the save returned an article. The id of a live row with the same key replaces the
    // one passed in.
    QCoro::Task<bool> markDeleted(Articulo articulo, qint64 empresaId, qint64 sucursalId) override;
    QCoro::Task<std::vector<Articulo>> getArticulosParciales(qint64 empresaId, int page, qint64 sucursalId) override;
    QCoro::Task<std::vector<ArticuloSimple>> getDiferencias(qint64 empresaId, int page, qint64 sucursalId,
                                                            bool syncParcial) override;
    // The difference pages hold no deleted article.
    QCoro::Task<bool> isMarkedDeleted(QString, qint64, qint64) override { co_return false; }
    QCoro::Task<> markPendientes(ArticuloSimple entry, qint64 empresaId, qint64 sucursalId) override;
    QCoro::Task<> clearPendientes(ArticuloSimple entry, qint64 empresaId, qint64 sucursalId) override;
    QCoro::Task<PaginaPendientes> getPendientes(qint64 empresaId, qint64 sucursalId, bool syncParcial,
                                                std::optional<QString> after) override;
    QCoro::Task<qint64> countArticulos(qint64 empresaId, qint64 sucursalId) override;

private:
    // Read when a method runs, including after a suspension in some of them, so the store and the
    // database must both stay alive until the started tasks have ended.
    CorvaneErpBd &m_db;
};

} // namespace corvane
