#pragma once

#include "records/categoria.h"
#include "store/sqlite/tables/categoria_table.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

class CorvaneErpBd;
class PartialRow;
class SqlSession;

// The categories already brought from the ERP to the platform, per company and branch
// (categoria_table). Rows are only ever added. Errors reach the caller (SqliteError).
class CategoriaDao {
public:
    explicit CategoriaDao(CorvaneErpBd &db)
        : m_db(db) {}

    // Stores the records whose key is not stored yet for the company and branch (a record
    // without company or branch takes the given ones; a stored key is left as it is, even
    // with another name) and answers how many it stored. A failure ends the sync at that
    // record and reaches the caller; the rows stored before it stay.
    QCoro::Task<int> syncCategorias(std::vector<Categoria> records, qint64 empresaId, qint64 sucursalId);
    // Insert without id, else a replace of the row of that id (none when there is none).
    QCoro::Task<std::optional<Categoria>> save(Categoria record);
    QCoro::Task<std::optional<Categoria>> getByID(qint64 id);
    // The record stored under a key (exact, case-sensitive) for a branch and company.
    QCoro::Task<std::optional<Categoria>> getByClave(QString clave, qint64 sucursalId, qint64 empresaId);

    static Categoria convertTo(const CategoriaTableData &row);

    // Worker-side forms, for jobs of the database object.
    static int syncCategoriasIn(SqlSession &session, std::vector<Categoria> records, qint64 empresaId,
                                qint64 sucursalId);
    static std::optional<Categoria> saveIn(SqlSession &session, const Categoria &record);
    static std::optional<Categoria> insertIn(SqlSession &session, const PartialRow &row);
    static std::optional<Categoria> updateRowIn(SqlSession &session, const PartialRow &row);
    static std::optional<Categoria> getByIDIn(SqlSession &session, qint64 id);
    static std::optional<Categoria> getByClaveIn(SqlSession &session, const QString &clave, qint64 sucursalId,
                                                 qint64 empresaId);

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
