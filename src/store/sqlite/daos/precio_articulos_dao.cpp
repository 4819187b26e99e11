/*
 * Reads and writes the current and previous price of articles per price list. The static forms
 * ending in In do the work on a session; the coroutine calls pack their arguments into a job, hand
 * it to m_db.run and pass on its result. A sync looks a row up by its keys, moves the stored price
 * into the previous price and writes through saveIn, which gets its columns from rowOf. The reads
 * of changed rows then find the rows where the two prices differ. Rows come back as entries made
 * by convertTo.
 */
#include "store/sqlite/daos/precio_articulos_dao.h"

#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/dao_support.h"
#include "store/sqlite/partial_row.h"
#include "store/sqlite/sql_session.h"

namespace corvane {

namespace {

const SqlTable &table() {
    return CorvaneSchema::preciosArticulosTable();
}

QString selectAll() {
    return QStringLiteral("SELECT * FROM \"precios_articulos_table\"");
}

// Shared by getListIn and changedByArticleIn, so that both agree on which rows count as changed.
QString changed() {
    return daoSupport::changedCondition(QStringLiteral("\"precio\""), QStringLiteral("\"precio_anterior\""));
}

std::vector<PrecioPublicacion> entriesOf(const QList<SqlRow> &rows) {
    std::vector<PrecioPublicacion> out;
    out.reserve(static_cast<size_t>(rows.size()));
    for (const SqlRow &row : rows)
        out.push_back(PrecioArticulosDao::convertTo(PreciosArticulosTableData::fromRow(row)));
    return out;
}

} // namespace

// An entry read through here does not know its stored previous price. Handing it back to saveIn
// writes whatever precioAnterior it holds by then, so a caller must set that field first, as
// syncFromVelnorIn does.
PrecioPublicacion PrecioArticulosDao::convertTo(const PreciosArticulosTableData &row) {
    PrecioPublicacion entry;
    entry.id = row.id;
    entry.empresaApiId = row.empresaApiId;
    entry.sucursalApiId = row.sucursalApiId;
    entry.claveListaPrecio = row.claveListaPrecio;
    entry.claveArticulo = row.claveArticulo;
    entry.precio = row.precio;
    return entry;
}

std::vector<PrecioPublicacion> PrecioArticulosDao::getListIn(SqlSession &session, const QString &claveArticulo,
                                                             qint64 empresaId, qint64 sucursalId, bool withDiference) {
    return entriesOf(
        daoSupport::valueRowsIn(session, table(), changed(), claveArticulo, empresaId, sucursalId, withDiference));
}

// The branch comes before the company here, the reverse of getListIn and syncFromVelnorIn. Both
// are qint64, so swapped arguments would compile and simply look for another row.
std::optional<PrecioPublicacion> PrecioArticulosDao::getByClaveIn(SqlSession &session, const QString &claveArticulo,
                                                                  const QString &claveListaPrecio, qint64 sucursalId,
                                                                  qint64 empresaId) {
    const auto row = session.selectSingle(selectAll() + QStringLiteral(" WHERE \"clave_articulo\" = ? AND "
                                                                       "\"clave_lista_precio\" = ? AND "
                                                                       "\"sucursal_api_id\" = ? AND "
                                                                       "\"empresa_api_id\" = ?"),
                                          {claveArticulo, claveListaPrecio, sucursalId, empresaId});
    if (!row)
        return std::nullopt;
    return convertTo(PreciosArticulosTableData::fromRow(*row));
}

std::optional<PrecioPublicacion> PrecioArticulosDao::getByIDIn(SqlSession &session, qint64 id) {
    const auto row = session.selectSingle(selectAll() + QStringLiteral(" WHERE \"id\" = ?"), {id});
    if (!row)
        return std::nullopt;
    return convertTo(PreciosArticulosTableData::fromRow(*row));
}

// The id goes into the row only when one is given; saveIn chooses which id that is.
PartialRow PrecioArticulosDao::rowOf(const PrecioPublicacion &entry, std::optional<qint64> id) {
    PartialRow row(table());
    if (id)
        row.set(QStringLiteral("id"), *id);
    // Missing numbers are written as 0, so an entry without a price is stored with price 0.0
    // rather than skipped.
    row.set(QStringLiteral("empresa_api_id"), entry.empresaApiId.value_or(0));
    row.set(QStringLiteral("sucursal_api_id"), entry.sucursalApiId.value_or(0));
    row.set(QStringLiteral("clave_articulo"), entry.claveArticulo.value_or(QString()));
    row.set(QStringLiteral("clave_lista_precio"), entry.claveListaPrecio.value_or(QString()));
    row.set(QStringLiteral("precio"), entry.precio.value_or(0.0));
    row.set(QStringLiteral("precio_anterior"), entry.precioAnterior);
    // Without an update time the column stays out of the partial row; it is not set to NULL.
    if (entry.fechaActualizacion)
        row.set(QStringLiteral("fecha_actualizacion"), *entry.fechaActualizacion);
    return row;
}

// Two separate choices are made here. The id put in the row is the companion's when there is a
// companion, else the entry's own, while insert or replace depends on the entry's id alone. An
// entry with id 7 and no companion replaces row 7; an entry with neither id nor companion is
// inserted without an id.
std::optional<PrecioPublicacion> PrecioArticulosDao::saveIn(SqlSession &session, const PrecioPublicacion &entry,
                                                            const std::optional<PrecioPublicacion> &companion) {
    const PartialRow row = rowOf(entry, companion ? companion->id : entry.id);
    // The entry's own id decides between insert and replace.
    const std::optional<SqlRow> stored = entry.id ? session.replaceReturning(row) : session.insert(row);
    if (!stored)
        return std::nullopt;
    return convertTo(PreciosArticulosTableData::fromRow(*stored));
}

// Each sync shifts the prices by one step. With 100 stored and 120 arriving, the row becomes
// precio 120 and precio_anterior 100 and counts as changed. If 120 arrives once more, both columns
// hold 120 and the row no longer counts as changed.
qint64 PrecioArticulosDao::syncFromVelnorIn(SqlSession &session, PrecioPublicacion entry, qint64 empresaId,
                                            qint64 sucursalId) {
    // The row is looked up with the company and branch of the arguments, not with those the entry
    // may carry.
    const std::optional<PrecioPublicacion> stored =
        getByClaveIn(session, entry.claveArticulo.value_or(QString()), entry.claveListaPrecio.value_or(QString()),
                     sucursalId, empresaId);
    std::optional<PrecioPublicacion> written;
    if (!stored) {
        // With a previous price of 0.0, a new row priced at 80 counts as changed at once, while
        // one priced at 0 does not.
        entry.precioAnterior = 0.0;
        // An id that came with the entry would make saveIn take the replace path, although no row
        // matched the keys.
        entry.id.reset();
        written = saveIn(session, entry, std::nullopt);
    } else {
        // The stored row's id sends saveIn down the replace path and keeps the row's identity.
        entry.id = stored->id;
        // This must come before the write, since the stored price is overwritten by it.
        entry.precioAnterior = stored->precio.value_or(0.0);
        // Company and branch of the entry win when present; the arguments only fill the gaps,
        // because rowOf would write 0 for a missing one.
        if (!entry.empresaApiId)
            entry.empresaApiId = empresaId;
        if (!entry.sucursalApiId)
            entry.sucursalApiId = sucursalId;
        written = saveIn(session, entry, stored);
    }
    if (!written || !written->id)
        return 0;
    return *written->id;
}

QHash<QString, std::vector<PrecioPublicacion>> PrecioArticulosDao::changedByArticleIn(SqlSession &session,
                                                                                      const QStringList &clavesArticulo,
                                                                                      qint64 empresaId,
                                                                                      qint64 sucursalId) {
    QHash<QString, std::vector<PrecioPublicacion>> byArticle;
    const QList<SqlRow> rows =
        daoSupport::changedValueRowsIn(session, table(), changed(), clavesArticulo, empresaId, sucursalId);
    // The rows come in id order and are appended one by one, so each article's list keeps that
    // order. An article without changed rows gets no key in the result.
    for (const PrecioPublicacion &entry : entriesOf(rows))
        byArticle[entry.claveArticulo.value_or(QString())].push_back(entry);
    return byArticle;
}

QCoro::Task<std::vector<PrecioPublicacion>> PrecioArticulosDao::getList(QString claveArticulo, qint64 empresaId,
                                                                        qint64 sucursalId, bool withDiference) {
    // The job holds its own copies of the arguments and does not capture this, since the static
    // form needs only the session.
    auto job = [claveArticulo, empresaId, sucursalId, withDiference](SqlSession &session) {
        return getListIn(session, claveArticulo, empresaId, sucursalId, withDiference);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<PrecioPublicacion>>
PrecioArticulosDao::getByClave(QString claveArticulo, QString claveListaPrecio, qint64 sucursalId, qint64 empresaId) {
    auto job = [claveArticulo, claveListaPrecio, sucursalId, empresaId](SqlSession &session) {
        return getByClaveIn(session, claveArticulo, claveListaPrecio, sucursalId, empresaId);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<PrecioPublicacion>> PrecioArticulosDao::getByID(qint64 id) {
    auto job = [id](SqlSession &session) { return getByIDIn(session, id); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<PrecioPublicacion>> PrecioArticulosDao::save(PrecioPublicacion entry,
                                                                       std::optional<PrecioPublicacion> companion) {
    auto job = [entry, companion](SqlSession &session) { return saveIn(session, entry, companion); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<qint64> PrecioArticulosDao::syncFromVelnor(PrecioPublicacion entry, qint64 empresaId, qint64 sucursalId) {
    // Lookup and write run inside the same job. The static form takes the entry by value because
    // it alters it, so the captured copy stays as it was.
    auto job = [entry, empresaId, sucursalId](SqlSession &session) {
        return syncFromVelnorIn(session, entry, empresaId, sucursalId);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

} // namespace corvane
