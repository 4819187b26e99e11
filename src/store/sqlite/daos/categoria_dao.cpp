/*
 * Moves category records between the application and one SQLite table, in two layers. The static
 * functions whose names end in In run the SQL on a session handed to them, while the coroutines
 * pack their arguments into a job, pass it to m_db.run and await the answer. A save gathers the
 * filled fields in a PartialRow and then inserts or replaces, depending on whether there is an id.
 * The sync goes through storeNewKeysIn, which calls back into getByClaveIn and, for a key not
 * found, into saveIn.
 */
#include "store/sqlite/daos/categoria_dao.h"

#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/dao_support.h"
#include "store/sqlite/partial_row.h"
#include "store/sqlite/sql_session.h"

namespace corvane {

namespace {

const SqlTable &table() {
    return CorvaneSchema::categoriaTable();
}

QString selectAll() {
    return QStringLiteral("SELECT * FROM \"categoria_table\"");
}

} // namespace

Categoria CategoriaDao::convertTo(const CategoriaTableData &row) {
    Categoria record;
    record.id = row.id;
    record.claveCategoria = row.claveCategoria;
    record.nombre = row.nombre;
    record.empresaApiId = row.empresaApiId;
    record.sucursalApiId = row.sucursalApiId;
    return record;
}

// The answer is built from the row the insert hands back, not from the argument, so it carries the
// id the row was stored under.
std::optional<Categoria> CategoriaDao::insertIn(SqlSession &session, const PartialRow &row) {
    const std::optional<SqlRow> stored = session.insert(row);
    if (!stored)
        return std::nullopt;
    return convertTo(CategoriaTableData::fromRow(*stored));
}

// The row must have its id set, because the slot is dereferenced to read the record back once the
// replace has succeeded.
std::optional<Categoria> CategoriaDao::updateRowIn(SqlSession &session, const PartialRow &row) {
    if (!session.replace(row))
        return std::nullopt;
    return getByIDIn(session, row.slot(QStringLiteral("id"))->toLongLong());
}

std::optional<Categoria> CategoriaDao::getByIDIn(SqlSession &session, qint64 id) {
    const auto row = session.selectSingle(selectAll() + QStringLiteral(" WHERE \"id\" = ?"), {id});
    if (!row)
        return std::nullopt;
    return convertTo(CategoriaTableData::fromRow(*row));
}

// Branch comes before company here, the reverse of the sync functions. Both are qint64, so swapped
// arguments still compile and simply look for another pair.
std::optional<Categoria> CategoriaDao::getByClaveIn(SqlSession &session, const QString &clave, qint64 sucursalId,
                                                    qint64 empresaId) {
    const auto row = session.selectSingle(selectAll() + QStringLiteral(" WHERE \"clave_categoria\" = ? AND "
                                                                       "\"sucursal_api_id\" = ? AND "
                                                                       "\"empresa_api_id\" = ?"),
                                          {clave, sucursalId, empresaId});
    if (!row)
        return std::nullopt;
    return convertTo(CategoriaTableData::fromRow(*row));
}

// Absent fields stay unset in the row instead of being set to null. The id alone picks the path: a
// record with id 7 replaces row 7 and gives none if there is no such row, it is never inserted.
std::optional<Categoria> CategoriaDao::saveIn(SqlSession &session, const Categoria &record) {
    PartialRow row(table());
    if (record.id)
        row.set(QStringLiteral("id"), *record.id);
    if (record.claveCategoria)
        row.set(QStringLiteral("clave_categoria"), *record.claveCategoria);
    if (record.nombre)
        row.set(QStringLiteral("nombre"), *record.nombre);
    if (record.sucursalApiId)
        row.set(QStringLiteral("sucursal_api_id"), *record.sucursalApiId);
    if (record.empresaApiId)
        row.set(QStringLiteral("empresa_api_id"), *record.empresaApiId);
    return record.id ? updateRowIn(session, row) : insertIn(session, row);
}

int CategoriaDao::syncCategoriasIn(SqlSession &session, std::vector<Categoria> records, qint64 empresaId,
                                   qint64 sucursalId) {
    return daoSupport::storeNewKeysIn<CategoriaDao>(session, records, empresaId, sucursalId,
                                                    &Categoria::claveCategoria);
}

QCoro::Task<int> CategoriaDao::syncCategorias(std::vector<Categoria> records, qint64 empresaId, qint64 sucursalId) {
    // The lambda is mutable because it moves its captured list into the sync, so the job holds the
    // records for one run only.
    auto job = [records = std::move(records), empresaId, sucursalId](SqlSession &session) mutable {
        return syncCategoriasIn(session, std::move(records), empresaId, sucursalId);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<Categoria>> CategoriaDao::save(Categoria record) {
    auto job = [record](SqlSession &session) { return saveIn(session, record); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<Categoria>> CategoriaDao::getByID(qint64 id) {
    auto job = [id](SqlSession &session) { return getByIDIn(session, id); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<Categoria>> CategoriaDao::getByClave(QString clave, qint64 sucursalId, qint64 empresaId) {
    auto job = [clave, sucursalId, empresaId](SqlSession &session) {
        return getByClaveIn(session, clave, sucursalId, empresaId);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

} // namespace corvane
