#pragma once

#include "records/existencia_publicacion.h"
#include "store/sqlite/tables/existencias_articulo_table.h"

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

// Stock of each article per warehouse (existencias_articulo_table). Each row keeps the
// current stock and the previous one; a row whose two values differ counts as changed.
// Errors reach the caller (SqliteError).
class ExistenciaArtDao {
public:
    explicit ExistenciaArtDao(CorvaneErpBd &db)
        : m_db(db) {}

    // The rows of the company and branch, of one article when the key is not empty (exact
    // match), only the changed ones when `withDiference`; in id order, no paging.
    QCoro::Task<std::vector<ExistenciaPublicacion>> getList(QString claveArticulo, qint64 empresaId, qint64 sucursalId,
                                                            bool withDiference = false);
    // The row of a warehouse key, article key, branch and company; none when there is
    // none; an error when several match.
    QCoro::Task<std::optional<ExistenciaPublicacion>> getByClave(QString claveAlmacen, QString claveArticulo,
                                                                 qint64 sucursalId, qint64 empresaId);
    QCoro::Task<std::optional<ExistenciaPublicacion>> getByID(qint64 id);
    // Without `companion`: an insert (an id the entry carries is written with it). With
    // it: a replace of the companion's row (none when no row has that id).
    QCoro::Task<std::optional<ExistenciaPublicacion>> save(ExistenciaPublicacion entry,
                                                           std::optional<ExistenciaPublicacion> companion = {});
    // Upsert of one stock entry by warehouse key (the entry's, else its origin key, an
    // empty key stored as "DEFAULT"), article key, branch and company: the stored stock
    // becomes the previous stock (0.0 for a new row or a stored null). The stored row's id.
    QCoro::Task<std::optional<qint64>> syncFromVelnor(ExistenciaPublicacion entry, qint64 empresaId, qint64 sucursalId);

    // Row to entry: the previous stock and the update time are not carried.
    static ExistenciaPublicacion convertTo(const ExistenciasArticuloTableData &row);

    // The write of an entry (the partial row of `save`), with the id to write, if any.
    static PartialRow rowOf(const ExistenciaPublicacion &entry, std::optional<qint64> id);
    // The warehouse key a synchronised entry is stored under: its own, else its origin key;
    // an empty key is "DEFAULT".
    static QString warehouseOf(const ExistenciaPublicacion &entry);

    // Worker-side forms, for jobs of the database object.
    static std::vector<ExistenciaPublicacion> getListIn(SqlSession &session, const QString &claveArticulo,
                                                        qint64 empresaId, qint64 sucursalId, bool withDiference);
    static std::optional<ExistenciaPublicacion> getByClaveIn(SqlSession &session, const QString &claveAlmacen,
                                                             const QString &claveArticulo, qint64 sucursalId,
                                                             qint64 empresaId);
    static std::optional<ExistenciaPublicacion> getByIDIn(SqlSession &session, qint64 id);
    static std::optional<ExistenciaPublicacion> saveIn(SqlSession &session, const ExistenciaPublicacion &entry,
                                                       const std::optional<ExistenciaPublicacion> &companion);
    static std::optional<qint64> syncFromVelnorIn(SqlSession &session, ExistenciaPublicacion entry, qint64 empresaId,
                                                  qint64 sucursalId);
    // The changed rows of several articles at once, by article key, each list in id order.
    static QHash<QString, std::vector<ExistenciaPublicacion>>
    changedByArticleIn(SqlSession &session, const QStringList &clavesArticulo, qint64 empresaId, qint64 sucursalId);

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
