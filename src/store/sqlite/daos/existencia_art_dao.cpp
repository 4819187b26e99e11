/*
 * Keeps the stock of an article in a warehouse together with the stock it had before, so that a
 * difference between the two shows what changed. syncFromVelnorIn settles the warehouse key, looks
 * up the stored row by it, moves the stored stock into the previous one and writes through saveIn.
 * The list readers use one shared condition to pick the changed rows. The coroutines only wrap the
 * static forms in jobs for the database object and await the result.
 */
#include "store/sqlite/daos/existencia_art_dao.h"

#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/dao_support.h"
#include "store/sqlite/partial_row.h"
#include "store/sqlite/sql_session.h"

namespace corvane {

namespace {

const SqlTable &table() {
    return CorvaneSchema::existenciasArticuloTable();
}

QString selectAll() {
    return QStringLiteral("SELECT * FROM \"existencias_articulo_table\"");
}

// The one definition of a changed row, shared by getListIn and changedByArticleIn so that both
// pick the same rows.
QString changed() {
    return daoSupport::changedCondition(QStringLiteral("\"existencia\""), QStringLiteral("\"exist_anterior\""));
}

// Keeps the order of the rows, on which the id order of the returned lists rests.
std::vector<ExistenciaPublicacion> entriesOf(const QList<SqlRow> &rows) {
    std::vector<ExistenciaPublicacion> out;
    out.reserve(static_cast<size_t>(rows.size()));
    for (const SqlRow &row : rows)
        out.push_back(ExistenciaArtDao::convertTo(ExistenciasArticuloTableData::fromRow(row)));
    return out;
}

} // namespace

ExistenciaPublicacion ExistenciaArtDao::convertTo(const ExistenciasArticuloTableData &row) {
    ExistenciaPublicacion entry;
    entry.id = row.id;
    entry.empresaApiId = row.empresaApiId;
    entry.sucursalApiId = row.sucursalApiId;
    entry.claveArticulo = row.claveArticulo;
    entry.existencia = row.existencia;
    entry.claveAlmacen = row.claveAlmacen;
    // Both keys of the entry come from the one stored warehouse key, so warehouseOf finds the same
    // warehouse again for an entry read from the table.
    entry.claveAlmacenOrigen = row.claveAlmacen;
    return entry;
}

std::vector<ExistenciaPublicacion> ExistenciaArtDao::getListIn(SqlSession &session, const QString &claveArticulo,
                                                               qint64 empresaId, qint64 sucursalId,
                                                               bool withDiference) {
    return entriesOf(
        daoSupport::valueRowsIn(session, table(), changed(), claveArticulo, empresaId, sucursalId, withDiference));
}

std::optional<ExistenciaPublicacion> ExistenciaArtDao::getByClaveIn(SqlSession &session, const QString &claveAlmacen,
                                                                    const QString &claveArticulo, qint64 sucursalId,
                                                                    qint64 empresaId) {
    const auto row = session.selectSingle(selectAll() + QStringLiteral(" WHERE \"clave_almacen\" = ? AND "
                                                                       "\"clave_articulo\" = ? AND \"sucursal_api_id\" "
                                                                       "= ? AND \"empresa_api_id\" = ?"),
                                          {claveAlmacen, claveArticulo, sucursalId, empresaId});
    if (!row)
        return std::nullopt;
    return convertTo(ExistenciasArticuloTableData::fromRow(*row));
}

std::optional<ExistenciaPublicacion> ExistenciaArtDao::getByIDIn(SqlSession &session, qint64 id) {
    const auto row = session.selectSingle(selectAll() + QStringLiteral(" WHERE \"id\" = ?"), {id});
    if (!row)
        return std::nullopt;
    return convertTo(ExistenciasArticuloTableData::fromRow(*row));
}

// The id comes from the argument and entry.id is not looked at, so that saveIn can aim the write
// at the companion's row.
PartialRow ExistenciaArtDao::rowOf(const ExistenciaPublicacion &entry, std::optional<qint64> id) {
    PartialRow row(table());
    if (id)
        row.set(QStringLiteral("id"), *id);
    if (entry.empresaApiId)
        row.set(QStringLiteral("empresa_api_id"), *entry.empresaApiId);
    if (entry.sucursalApiId)
        row.set(QStringLiteral("sucursal_api_id"), *entry.sucursalApiId);
    row.set(QStringLiteral("clave_articulo"), entry.claveArticulo.value_or(QString()));
    row.set(QStringLiteral("clave_almacen"), entry.claveAlmacen.value_or(QString()));
    row.set(QStringLiteral("existencia"), entry.existencia);
    // An unset previous stock becomes 0.0. convertTo leaves it unset, so saving an entry just as
    // it was read writes 0.0 here; syncFromVelnorIn sets the field first for that reason.
    row.set(QStringLiteral("exist_anterior"), entry.existAnterior.value_or(0.0));
    row.set(QStringLiteral("fecha_actualizacion"), daoSupport::nowSeconds());
    return row;
}

QString ExistenciaArtDao::warehouseOf(const ExistenciaPublicacion &entry) {
    // The origin key counts only when the own key is unset, not when it is empty. With origin
    // "A1", an unset own key gives "A1", but an own key of "" gives "DEFAULT".
    const QString almacen = entry.claveAlmacen ? *entry.claveAlmacen : entry.claveAlmacenOrigen.value_or(QString());
    return almacen.isEmpty() ? QStringLiteral("DEFAULT") : almacen;
}

std::optional<ExistenciaPublicacion> ExistenciaArtDao::saveIn(SqlSession &session, const ExistenciaPublicacion &entry,
                                                              const std::optional<ExistenciaPublicacion> &companion) {
    // The companion decides both the id and the kind of write: with one, its id wins over the
    // entry's and the row is replaced; without one, the entry is inserted, with its own id if it
    // has any.
    const PartialRow row = rowOf(entry, companion ? companion->id : entry.id);
    const std::optional<SqlRow> stored = companion ? session.replaceReturning(row) : session.insert(row);
    if (!stored)
        return std::nullopt;
    return convertTo(ExistenciasArticuloTableData::fromRow(*stored));
}

std::optional<qint64> ExistenciaArtDao::syncFromVelnorIn(SqlSession &session, ExistenciaPublicacion entry,
                                                         qint64 empresaId, qint64 sucursalId) {
    // The key is settled before the lookup and put into the entry, so that search and write use
    // the same one. Otherwise a row written under an empty key would not be found as "DEFAULT" by
    // the next sync.
    const QString almacen = warehouseOf(entry);
    entry.claveAlmacen = almacen;

    const std::optional<ExistenciaPublicacion> stored =
        getByClaveIn(session, almacen, entry.claveArticulo.value_or(QString()), sucursalId, empresaId);
    std::optional<ExistenciaPublicacion> written;
    if (!stored) {
        // A new row starts from 0.0, so a first stock of 8 counts as changed and a first stock of
        // 0 does not.
        entry.existAnterior = 0.0;
        // An id the entry brings along must not reach the insert, which would write it as the
        // row's id.
        entry.id.reset();
        written = saveIn(session, entry, std::nullopt);
    } else {
        entry.id = stored->id;
        // The stored stock must be read before the write replaces it. With 5 stored and 8
        // arriving, the row becomes 8 with 5 before it and counts as changed; if 8 arrives again,
        // it becomes 8 and 8 and no longer does.
        entry.existAnterior = stored->existencia.value_or(0.0);
        if (!entry.empresaApiId)
            entry.empresaApiId = empresaId;
        if (!entry.sucursalApiId)
            entry.sucursalApiId = sucursalId;
        written = saveIn(session, entry, stored);
    }
    if (!written)
        return std::nullopt;
    return written->id;
}

QHash<QString, std::vector<ExistenciaPublicacion>>
ExistenciaArtDao::changedByArticleIn(SqlSession &session, const QStringList &clavesArticulo, qint64 empresaId,
                                     qint64 sucursalId) {
    QHash<QString, std::vector<ExistenciaPublicacion>> byArticle;
    const QList<SqlRow> rows =
        daoSupport::changedValueRowsIn(session, table(), changed(), clavesArticulo, empresaId, sucursalId);
    // An article without changed rows gets no key in the hash, so callers must expect keys they
    // asked for to be absent.
    for (const ExistenciaPublicacion &entry : entriesOf(rows))
        byArticle[entry.claveArticulo.value_or(QString())].push_back(entry);
    return byArticle;
}

QCoro::Task<std::vector<ExistenciaPublicacion>> ExistenciaArtDao::getList(QString claveArticulo, qint64 empresaId,
                                                                          qint64 sucursalId, bool withDiference) {
    auto job = [claveArticulo, empresaId, sucursalId, withDiference](SqlSession &session) {
        return getListIn(session, claveArticulo, empresaId, sucursalId, withDiference);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<ExistenciaPublicacion>>
ExistenciaArtDao::getByClave(QString claveAlmacen, QString claveArticulo, qint64 sucursalId, qint64 empresaId) {
    auto job = [claveAlmacen, claveArticulo, sucursalId, empresaId](SqlSession &session) {
        return getByClaveIn(session, claveAlmacen, claveArticulo, sucursalId, empresaId);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<ExistenciaPublicacion>> ExistenciaArtDao::getByID(qint64 id) {
    auto job = [id](SqlSession &session) { return getByIDIn(session, id); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<ExistenciaPublicacion>>
ExistenciaArtDao::save(ExistenciaPublicacion entry, std::optional<ExistenciaPublicacion> companion) {
    auto job = [entry, companion](SqlSession &session) { return saveIn(session, entry, companion); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<qint64>> ExistenciaArtDao::syncFromVelnor(ExistenciaPublicacion entry, qint64 empresaId,
                                                                    qint64 sucursalId) {
    auto job = [entry, empresaId, sucursalId](SqlSession &session) {
        return syncFromVelnorIn(session, entry, empresaId, sucursalId);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

} // namespace corvane
