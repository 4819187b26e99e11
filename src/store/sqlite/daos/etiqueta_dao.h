#pragma once

#include "records/etiqueta.h"
#include "store/sqlite/tables/etiqueta_table.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

class CorvaneErpBd;
class PartialRow;
class SqlSession;

// The tags already brought from the ERP to the platform, per company and branch
// (etiqueta_table). Rows are only ever added. Errors reach the caller (SqliteError).
class EtiquetaDao {
public:
    explicit EtiquetaDao(CorvaneErpBd &db)
        : m_db(db) {}

    // Stores the records whose key is not stored yet for the company and branch (a record
    // without company or branch takes the given ones; a stored key is left as it is, even
    // with another name) and answers how many it stored. A failure ends the sync at that
    // record and reaches the caller; the rows stored before it stay.
    QCoro::Task<int> syncEtiquetas(std::vector<Etiqueta> records, qint64 empresaId, qint64 sucursalId);
    // Insert without id, else a replace of the row of that id (none when there is none).
    QCoro::Task<std::optional<Etiqueta>> save(Etiqueta record);
    QCoro::Task<std::optional<Etiqueta>> getByID(qint64 id);
    // The record stored under a key (exact, case-sensitive) for a branch and company.
    QCoro::Task<std::optional<Etiqueta>> getByClave(QString clave, qint64 sucursalId, qint64 empresaId);

    static Etiqueta convertTo(const EtiquetaTableData &row);

    // Worker-side forms, for jobs of the database object.
    static int syncEtiquetasIn(SqlSession &session, std::vector<Etiqueta> records, qint64 empresaId, qint64 sucursalId);
    static std::optional<Etiqueta> saveIn(SqlSession &session, const Etiqueta &record);
    static std::optional<Etiqueta> insertIn(SqlSession &session, const PartialRow &row);
    static std::optional<Etiqueta> updateRowIn(SqlSession &session, const PartialRow &row);
    static std::optional<Etiqueta> getByIDIn(SqlSession &session, qint64 id);
    static std::optional<Etiqueta> getByClaveIn(SqlSession &session, const QString &clave, qint64 sucursalId,
                                                qint64 empresaId);

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
