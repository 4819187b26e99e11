#pragma once

#include "records/precio_publicacion.h"
#include "store/sqlite/tables/precios_articulos_table.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

class CorvaneErpBd;
class PartialRow;
class SqlSession;

// Price of each article per price list (precios_articulos_table). Each row keeps the
// current price and the previous one; a row whose two values differ counts as changed.
// Errors reach the caller (SqliteError).
class PrecioArticulosDao {
public:
    explicit PrecioArticulosDao(CorvaneErpBd &db)
        : m_db(db) {}

    // The rows of the company and branch, of one article when the key is not empty (exact
    // match), only the changed ones when `withDiference`; in id order, no paging.
    QCoro::Task<std::vector<PrecioPublicacion>> getList(QString claveArticulo, qint64 empresaId, qint64 sucursalId,
                                                        bool withDiference = false);
    // The row of an article key, price-list key, branch and company; none when there is
    // none; an error when several match.
    QCoro::Task<std::optional<PrecioPublicacion>> getByClave(QString claveArticulo, QString claveListaPrecio,
                                                             qint64 sucursalId, qint64 empresaId);
    QCoro::Task<std::optional<PrecioPublicacion>> getByID(qint64 id);
    // An insert when the entry has no id, else a replace of the row of the companion's id
    // (or the entry's own); none when no row has that id.
    QCoro::Task<std::optional<PrecioPublicacion>> save(PrecioPublicacion entry,
                                                       std::optional<PrecioPublicacion> companion = {});
    // Upsert of one price entry by article key, price-list key, branch and company: the
    // stored price becomes the previous price (0.0 for a new row). The stored row's id,
    // 0 when the write gave none.
    QCoro::Task<qint64> syncFromVelnor(PrecioPublicacion entry, qint64 empresaId, qint64 sucursalId);

    // Row to entry: the previous price and the update time are not carried.
    static PrecioPublicacion convertTo(const PreciosArticulosTableData &row);

    // The write of an entry (the partial row of `save`), with the id to write, if any.
    static PartialRow rowOf(const PrecioPublicacion &entry, std::optional<qint64> id);

    // Worker-side forms, for jobs of the database object.
    static std::vector<PrecioPublicacion> getListIn(SqlSession &session, const QString &claveArticulo, qint64 empresaId,
                                                    qint64 sucursalId, bool withDiference);
    static std::optional<PrecioPublicacion> getByClaveIn(SqlSession &session, const QString &claveArticulo,
                                                         const QString &claveListaPrecio, qint64 sucursalId,
                                                         qint64 empresaId);
    static std::optional<PrecioPublicacion> getByIDIn(SqlSession &session, qint64 id);
    static std::optional<PrecioPublicacion> saveIn(SqlSession &session, const PrecioPublicacion &entry,
                                                   const std::optional<PrecioPublicacion> &companion);
    static qint64 syncFromVelnorIn(SqlSession &session, PrecioPublicacion entry, qint64 empresaId, qint64 sucursalId);
    // The changed rows of several articles at once, by article key, each list in id order.
    static QHash<QString, std::vector<PrecioPublicacion>>
    changedByArticleIn(SqlSession &session, const QStringList &clavesArticulo, qint64 empresaId, qint64 sucursalId);

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
