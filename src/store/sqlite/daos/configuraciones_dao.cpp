/*
 * Reads and writes settings rows, keeping secret values enciphered in the table and clear in the
 * records handed out. Every read ends in readable, which deciphers by the setting's name, and
 * every write ends in saveIn, which checks the clear value first and enciphers it afterwards. The
 * bulk save and the save by name wrap saveIn in a transaction. The coroutines at the end only
 * carry their arguments into a job for m_db.run and await what the matching static function
 * answers.
 */
#include "store/sqlite/daos/configuraciones_dao.h"

#include "core/cipher/open_encrypter.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/ordering_term.h"
#include "store/sqlite/partial_row.h"
#include "store/sqlite/sql_session.h"

namespace corvane {

namespace {

const SqlTable &table() {
    return CorvaneSchema::configuracionesTable();
}

QString selectAll() {
    return QStringLiteral("SELECT * FROM \"configuraciones_table\"");
}

// The clear value of a stored row: secrets are deciphered, falling back to the stored
// text for rows written before they were enciphered.
Configuracion readable(const SqlRow &source) {
    // Whether a value is deciphered depends on the row's name alone, so the same name test has to
    // decide here and in saveIn.
    Configuracion row = ConfiguracionesDao::convertTo(ConfiguracionesTableData::fromRow(source));
    if (isSecretSettingName(row.nombre)) {
        try {
            // The assignment happens only after decripter has returned, so when it throws, valor
            // still holds the stored text.
            row.valor = OpenEncrypter().decripter(row.valor);
        } catch (const std::exception &) {
            // stored in clear by an earlier version
        }
    }
    return row;
}

// Passes an empty result on, so the single-row reads and both branches of saveIn share one way
// from stored row to clear record.
std::optional<Configuracion> readableOf(const std::optional<SqlRow> &row) {
    if (!row)
        return std::nullopt;
    return readable(*row);
}

} // namespace

Configuracion ConfiguracionesDao::convertTo(const ConfiguracionesTableData &row) {
    Configuracion out;
    out.id = row.id;
    out.empresaApiId = row.empresaApiId;
    out.sucursalApiId = row.sucursalApiId;
    out.nombre = row.nombre;
    out.valor = row.valor;
    out.fechaSincronizacionInicial = row.fechaSincronizacionInicial;
    return out;
}

std::vector<Configuracion> ConfiguracionesDao::getListIn(SqlSession &session, std::optional<qint64> empresaApiId,
                                                         std::optional<qint64> sucursalApiId) {
    // Each condition is added together with its parameter, which keeps the placeholders and the
    // bound values in the same order. With only branch 3 given, the query has one condition and
    // the list holds just 3; with neither given there is no WHERE and the whole table is read.
    QStringList conditions;
    QVariantList params;
    if (empresaApiId) {
        conditions << QStringLiteral("\"empresa_api_id\" = ?");
        params << *empresaApiId;
    }
    if (sucursalApiId) {
        conditions << QStringLiteral("\"sucursal_api_id\" = ?");
        params << *sucursalApiId;
    }
    QString sql = selectAll();
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += orderByClause({termAsc(table(), QStringLiteral("id"))});
    std::vector<Configuracion> out;
    for (const SqlRow &row : session.select(sql, params))
        out.push_back(readable(row));
    return out;
}

// All three columns have to match. A row whose company or branch is NULL is not found this way,
// since a comparison with = is not true for NULL in SQL.
std::optional<Configuracion> ConfiguracionesDao::getByNameIn(SqlSession &session, const QString &nombre,
                                                             qint64 empresaApiId, qint64 sucursalApiId) {
    return readableOf(session.selectSingle(selectAll() + QStringLiteral(" WHERE \"nombre\" = ? AND "
                                                                        "\"empresa_api_id\" = ? AND "
                                                                        "\"sucursal_api_id\" = ?"),
                                           {nombre, empresaApiId, sucursalApiId}));
}

std::optional<Configuracion> ConfiguracionesDao::getByIDIn(SqlSession &session, qint64 id) {
    return readableOf(session.selectSingle(selectAll() + QStringLiteral(" WHERE \"id\" = ?"), {id}));
}

// Company, branch and date are put in the row only when present, while name and value are always
// written, even when empty.
std::optional<Configuracion> ConfiguracionesDao::saveIn(SqlSession &session, const Configuracion &record) {
    PartialRow row(table());
    if (record.id)
        row.set(QStringLiteral("id"), *record.id);
    if (record.empresaApiId)
        row.set(QStringLiteral("empresa_api_id"), *record.empresaApiId);
    if (record.sucursalApiId)
        row.set(QStringLiteral("sucursal_api_id"), *record.sucursalApiId);
    row.set(QStringLiteral("nombre"), record.nombre);
    row.set(QStringLiteral("valor"), record.valor);
    if (record.fechaSincronizacionInicial)
        row.set(QStringLiteral("fecha_sincronizacion_inicial"), *record.fechaSincronizacionInicial);

    // The bounds hold for the value as the user gives it; a secret is then stored enciphered.
    table().check(row);
    // This overwrites the clear value set above, so it has to come after the check; otherwise the
    // bounds would be measured on the enciphered text.
    if (isSecretSettingName(record.nombre))
        row.set(QStringLiteral("valor"), OpenEncrypter().encripter(record.valor));

    // The unchecked forms are used because the check has already run and the row may now hold
    // enciphered text. Both hand back the stored row, which readableOf deciphers again for the
    // caller.
    if (!record.id)
        return readableOf(session.insertUnchecked(row));
    return readableOf(session.replaceReturningUnchecked(row));
}

// A save that gives no row is merely not counted, whereas an exception leaves the transaction and
// undoes the earlier saves. For three rows where the second has an id that is not stored, the
// answer is 2 and the other two remain.
int ConfiguracionesDao::masiveSaveIn(SqlSession &session, const std::vector<Configuracion> &rows) {
    return session.transaction([&] {
        int saved = 0;
        for (const Configuracion &row : rows) {
            if (saveIn(session, row))
                ++saved;
        }
        return saved;
    });
}

std::optional<Configuracion> ConfiguracionesDao::saveDataResponsiveIn(SqlSession &session, Configuracion row) {
    // The look-up and the save share one transaction, so the id found still belongs to that row
    // when saveIn uses it.
    return session.transaction([&] {
        const std::optional<Configuracion> found =
            getByNameIn(session, row.nombre, row.empresaApiId.value_or(0), row.sucursalApiId.value_or(0));
        // A match replaces any id the caller gave. Without a match the caller's id stays, so only
        // a row that came without one is inserted.
        if (found)
            row.id = found->id;
        return saveIn(session, row);
    });
}

qint64 ConfiguracionesDao::deleteByIdIn(SqlSession &session, qint64 id) {
    return session.execute(QStringLiteral("DELETE FROM \"configuraciones_table\" WHERE \"id\" = ?"), {id});
}

QCoro::Task<std::vector<Configuracion>> ConfiguracionesDao::getList(std::optional<qint64> empresaApiId,
                                                                    std::optional<qint64> sucursalApiId) {
    auto job = [empresaApiId, sucursalApiId](SqlSession &session) {
        return getListIn(session, empresaApiId, sucursalApiId);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<Configuracion>> ConfiguracionesDao::getByName(QString nombre, qint64 empresaApiId,
                                                                        qint64 sucursalApiId) {
    auto job = [nombre, empresaApiId, sucursalApiId](SqlSession &session) {
        return getByNameIn(session, nombre, empresaApiId, sucursalApiId);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<Configuracion>> ConfiguracionesDao::getByID(qint64 id) {
    auto job = [id](SqlSession &session) { return getByIDIn(session, id); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<Configuracion>> ConfiguracionesDao::save(Configuracion row) {
    auto job = [row](SqlSession &session) { return saveIn(session, row); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<int> ConfiguracionesDao::masiveSave(std::vector<Configuracion> rows) {
    // The list is moved into the job and read there by const reference, so the settings are not
    // copied again for the save.
    auto job = [rows = std::move(rows)](SqlSession &session) { return masiveSaveIn(session, rows); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<Configuracion>> ConfiguracionesDao::saveDataResponsive(Configuracion row) {
    auto job = [row](SqlSession &session) { return saveDataResponsiveIn(session, row); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<qint64> ConfiguracionesDao::deleteById(qint64 id) {
    auto job = [id](SqlSession &session) { return deleteByIdIn(session, id); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

} // namespace corvane
