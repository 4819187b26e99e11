#pragma once

#include "core/constants/enums.h"
#include "records/articulo.h"
#include "records/articulo_simple.h"
#include "store/sqlite/tables/articulos_table.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

class CorvaneErpBd;
class PartialRow;
class SqlSession;

// The optional filters of ArticuloDao::getList.
struct ArticuloListFilter {
    std::optional<bool> actualizado{};
    std::optional<QString> claveCategoria{}; // applied when given and not empty
    std::optional<QString> claveDepartamento{};
    Existencias existencias = Existencias::todas;
    QString nombre{}; // search text in name, key and SKU; empty: no search
};

// The local catalogue: articles (articulos_table) with their stock and price rows.
// Errors reach the caller (SqliteError); nothing is logged here but the sync entries of
// syncFromVelnor and the change warnings of getDiferencias.
class ArticuloDao {
public:
    static constexpr int diferenciasPageSize = 50;

    using ListFilter = ArticuloListFilter;

    explicit ArticuloDao(CorvaneErpBd &db)
        : m_db(db) {}

    // Articles of the company and branch not marked deleted (only those chosen for
    // partial sync when `syncParcial` is true).
    QCoro::Task<qint64> count(qint64 empresaId, qint64 sucursalId, std::optional<bool> syncParcial = std::nullopt);
    // One page (from 1; a page below 1 is the first) of the company's and branch's
    // articles not marked deleted, in id order, each with at most one of its stock rows.
    QCoro::Task<std::vector<Articulo>> getList(qint64 empresaId, int pageSize, int page, qint64 sucursalId,
                                               bool syncParcial, ListFilter filter = {});
    // The article of a key, branch and company with the given deleted flag, with all its
    // stock and price rows; none when there is none.
    QCoro::Task<std::optional<Articulo>> getByClave(QString clave, qint64 sucursalId, qint64 empresaId,
                                                    bool eliminado = false);
    QCoro::Task<std::optional<Articulo>> getByID(qint64 id);
    // The id of the row getByClave would read (one read, no stock or price rows); none when
    // there is none.
    QCoro::Task<std::optional<qint64>> findId(QString clave, qint64 sucursalId, qint64 empresaId, bool eliminado);
    // Insert when the article has no id; otherwise a replace of the whole row (of the
    // companion's id when one is given), which also resets `bulk` and `fecha_registro`.
    // The stored article, or none when no row has that id.
    QCoro::Task<std::optional<Articulo>> save(Articulo articulo, std::optional<Articulo> companion = std::nullopt);
    // Upsert of a page of ERP articles with their stock and price rows; the number of
    // articles that had no live row. Each article is looked up by key among the rows not
    // marked deleted; a row marked deleted is revived (same id). A known article keeps its
    // stored `actualizado` flag. A failure ends the batch at that article and reaches the
    // caller; what was written before it stays.
    QCoro::Task<int> syncFromVelnor(std::vector<Articulo> articulos, qint64 empresaId, qint64 sucursalId);
    // One page of 50 articles not marked deleted whose `actualizado` is false, each as a
    // price-and-stock push with its changed stock and price rows (a warning is logged for
    // each article with changes). An empty list past the last page.
    QCoro::Task<std::vector<ArticuloSimple>> getDiferencias(qint64 empresaId, int page, qint64 sucursalId,
                                                            bool syncParcial);

    // Row to article (the members the table does not keep get their fixed values). Throws
    // SqliteError when the stored tag list is not a JSON array.
    static Articulo convertTo(const ArticulosTableData &row);

    // The write of an article (the partial row of `save`), with the id to write, if any.
    static PartialRow rowOf(const Articulo &articulo, std::optional<qint64> id);

    // Worker-side forms, for jobs of the database object.
    static qint64 countIn(SqlSession &session, qint64 empresaId, qint64 sucursalId, std::optional<bool> syncParcial);
    static std::vector<Articulo> getListIn(SqlSession &session, qint64 empresaId, int pageSize, int page,
                                           qint64 sucursalId, bool syncParcial, const ListFilter &filter);
    static std::optional<Articulo> getByClaveIn(SqlSession &session, const QString &clave, qint64 sucursalId,
                                                qint64 empresaId, bool eliminado);
    static std::optional<Articulo> getByIDIn(SqlSession &session, qint64 id);
    static std::optional<qint64> findIdIn(SqlSession &session, const QString &clave, qint64 sucursalId,
                                          qint64 empresaId, bool eliminado);
    static std::optional<Articulo> saveIn(SqlSession &session, const Articulo &articulo,
                                          const std::optional<Articulo> &companion);
    static int syncFromVelnorIn(SqlSession &session, std::vector<Articulo> articulos, qint64 empresaId,
                                qint64 sucursalId);
    static std::vector<ArticuloSimple> getDiferenciasIn(SqlSession &session, qint64 empresaId, int page,
                                                        qint64 sucursalId, bool syncParcial);

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
