/*
 * Reads and writes the tag rows of etiqueta_table and turns them into Etiqueta records. Each
 * coroutine puts its arguments into a job, hands the job to the database object and awaits it; the
 * job then calls the matching static form with the session it is given. saveIn chooses between
 * insertIn and updateRowIn by whether the record has an id, and both answer with the row as
 * stored. An empty optional tells that no row was found or written.
 */
#include "store/sqlite/daos/etiqueta_dao.h"

#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/dao_support.h"
#include "store/sqlite/partial_row.h"
#include "store/sqlite/sql_session.h"

namespace corvane {

namespace {

const SqlTable &table() {
    return CorvaneSchema::etiquetaTable();
}

// Ends without a space, so a condition appended to it must start with one.
QString selectAll() {
    return QStringLiteral("SELECT * FROM \"etiqueta_table\"");
}

} // namespace

// The update time that saveIn writes is not copied, so it does not show in a record read back.
Etiqueta EtiquetaDao::convertTo(const EtiquetaTableData &row) {
    Etiqueta record;
    record.id = row.id;
    record.claveEtiqueta = row.claveEtiqueta;
    record.nombre = row.nombre;
    record.padre = row.padre;
    record.empresaApiId = row.empresaApiId;
    record.sucursalApiId = row.sucursalApiId;
    return record;
}

std::optional<Etiqueta> EtiquetaDao::insertIn(SqlSession &session, const PartialRow &row) {
    const std::optional<SqlRow> stored = session.insert(row);
    if (!stored)
        return std::nullopt;
    return convertTo(EtiquetaTableData::fromRow(*stored));
}

// The row must have its id slot set, since it is read here without a check; saveIn comes here only
// with an id. The replace tells only whether it took place, hence the second read to answer with
// the stored row.
std::optional<Etiqueta> EtiquetaDao::updateRowIn(SqlSession &session, const PartialRow &row) {
    if (!session.replace(row))
        return std::nullopt;
    return getByIDIn(session, row.slot(QStringLiteral("id"))->toLongLong());
}

std::optional<Etiqueta> EtiquetaDao::getByIDIn(SqlSession &session, qint64 id) {
    const auto row = session.selectSingle(selectAll() + QStringLiteral(" WHERE \"id\" = ?"), {id});
    if (!row)
        return std::nullopt;
    return convertTo(EtiquetaTableData::fromRow(*row));
}

std::optional<Etiqueta> EtiquetaDao::getByClaveIn(SqlSession &session, const QString &clave, qint64 sucursalId,
                                                  qint64 empresaId) {
    const auto row = session.selectSingle(selectAll() + QStringLiteral(" WHERE \"clave_etiqueta\" = ? AND "
                                                                       "\"sucursal_api_id\" = ? AND "
                                                                       "\"empresa_api_id\" = ?"),
                                          {clave, sucursalId, empresaId});
    if (!row)
        return std::nullopt;
    return convertTo(EtiquetaTableData::fromRow(*row));
}

std::optional<Etiqueta> EtiquetaDao::saveIn(SqlSession &session, const Etiqueta &record) {
    PartialRow row(table());
    if (record.id)
        row.set(QStringLiteral("id"), *record.id);
    row.set(QStringLiteral("clave_etiqueta"), record.claveEtiqueta.value_or(QString()));
    row.set(QStringLiteral("nombre"), record.nombre.value_or(QString()));
    // Branch and company are left out of the row when unset, while padre is set as it comes.
    if (record.sucursalApiId)
        row.set(QStringLiteral("sucursal_api_id"), *record.sucursalApiId);
    if (record.empresaApiId)
        row.set(QStringLiteral("empresa_api_id"), *record.empresaApiId);
    row.set(QStringLiteral("padre"), record.padre);
    row.set(QStringLiteral("fecha_actualizacion"), daoSupport::nowSeconds());
    return record.id ? updateRowIn(session, row) : insertIn(session, row);
}

int EtiquetaDao::syncEtiquetasIn(SqlSession &session, std::vector<Etiqueta> records, qint64 empresaId,
                                 qint64 sucursalId) {
    return daoSupport::storeNewKeysIn<EtiquetaDao>(session, records, empresaId, sucursalId, &Etiqueta::claveEtiqueta);
}

QCoro::Task<int> EtiquetaDao::syncEtiquetas(std::vector<Etiqueta> records, qint64 empresaId, qint64 sucursalId) {
    // The job is mutable so that the captured list can be moved out instead of copied. It can
    // therefore run only once: a second call would find a list already moved from.
    auto job = [records = std::move(records), empresaId, sucursalId](SqlSession &session) mutable {
        return syncEtiquetasIn(session, std::move(records), empresaId, sucursalId);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<Etiqueta>> EtiquetaDao::save(Etiqueta record) {
    auto job = [record](SqlSession &session) { return saveIn(session, record); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<Etiqueta>> EtiquetaDao::getByID(qint64 id) {
    auto job = [id](SqlSession &session) { return getByIDIn(session, id); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

// Branch comes before company here, the reverse of syncEtiquetas. Both are qint64, so swapped
// arguments compile and look under the wrong pair.
QCoro::Task<std::optional<Etiqueta>> EtiquetaDao::getByClave(QString clave, qint64 sucursalId, qint64 empresaId) {
    auto job = [clave, sucursalId, empresaId](SqlSession &session) {
        return getByClaveIn(session, clave, sucursalId, empresaId);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

} // namespace corvane
