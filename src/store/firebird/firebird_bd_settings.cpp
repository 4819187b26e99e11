/*
 * Reads and writes the settings rows (CONFIGURACIONES) and company rows (EMPRESAS) of the store.
 * Every method first awaits ensureConnected() and, without a connection, returns an empty, false,
 * zero or failure result instead of throwing. It then builds a FirebirdStatement and hands it to
 * execute(), or to writeRow(), which also gets the log text and key for a failure. The list reads
 * and the lookup of the bulk save throw FirebirdError on a database error; the other methods
 * report it in their result. Credentials are registered with addSecret() before the statement that
 * carries them runs.
 */
#include "store/firebird/firebird_bd.h"

#include "store/firebird/firebird_log.h"

namespace corvane {

namespace {

const QString kNoConnection = QStringLiteral("No hay conexión activa a Firebird.");

// Settings rows whose value is a credential: kept as they are (the external service reads
// them) but never shown in a log line.
bool holdsSecret(const QString &nombre) {
    // Trimmed and upper-cased first, so " access_token " counts as ACCESS_TOKEN.
    const QString name = nombre.trimmed().toUpper();
    return name == QLatin1String("PASSWORD") || name == QLatin1String("ACCESS_TOKEN") ||
           name == QLatin1String("UPDATE_TOKEN");
}

// Shared by the single read and by the existence check of the bulk save, so both identify a row by
// the same three values. The ids are QVariant because one caller passes plain integers and the
// other the result of bindInt(), which may be null. The values must stay in the order of the
// question marks.
FirebirdStatement configuracionLookup(const QString &nombre, const QVariant &empresaId, const QVariant &sucursalId) {
    return FirebirdStatement{QStringLiteral("SELECT * FROM CONFIGURACIONES WHERE NOMBRE = ? AND EMPRESA_API_ID = ? AND "
                                            "SUCURSAL_API_ID = ?"),
                             {nombre, empresaId, sucursalId},
                             FirebirdStatementKind::select};
}

} // namespace

QCoro::Task<QList<Configuracion>> FirebirdBD::getConfiguraciones(qint64 empresaId, std::optional<qint64> sucursalId) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return QList<Configuracion>{};
    // Without a branch the condition becomes 1=1, which leaves the company as the only filter;
    // with branch 3 it reads SUCURSAL_API_ID = 3.
    const QString branch = sucursalId ? QStringLiteral("SUCURSAL_API_ID = %1").arg(*sucursalId) : QStringLiteral("1=1");
    // Only integers are formatted into this text; names and values elsewhere go through bound
    // parameters. The company must be filled in first, because arg() replaces the lowest-numbered
    // marker: company 7 gives (EMPRESA_API_ID = 7) AND (%2), then the branch condition takes %2.
    FirebirdStatement st{
        QStringLiteral("SELECT * FROM CONFIGURACIONES WHERE (EMPRESA_API_ID = %1) AND (%2)").arg(empresaId).arg(branch),
        {},
        FirebirdStatementKind::select};
    const FirebirdOutcome out = co_await execute(std::move(st));
    // Thrown so that the caller can tell a failed query from a company without settings, which
    // gives an empty list.
    if (!out.ok)
        throw FirebirdError(out.error);
    co_return configuracionesListFromJson(rowsToJson(out.rows));
}

QCoro::Task<FirebirdRead<Configuracion>> FirebirdBD::getConfiguracion(QString nombre, qint64 empresaId,
                                                                      qint64 sucursalId) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return FirebirdRead<Configuracion>::failure(kNoConnection);
    FirebirdStatement st = configuracionLookup(nombre, empresaId, sucursalId);
    const FirebirdOutcome out = co_await execute(std::move(st));
    // Unlike the list read, a database error is logged and returned inside the FirebirdRead, so
    // callers must look at the result and not rely on an exception.
    if (!out.ok) {
        logFailure(LogLevel::info, QStringLiteral("Error al obtener configuración: "), out.error,
                   firebird_log::getConfigError);
        co_return FirebirdRead<Configuracion>::failure(out.error);
    }
    // A missing row is not a failure: it gives a default FirebirdRead, with no error logged.
    if (out.rows.isEmpty())
        co_return FirebirdRead<Configuracion>{};
    co_return FirebirdRead<Configuracion>::of(Configuracion::fromJson(out.rows.first().toJson()));
}

QCoro::Task<bool> FirebirdBD::insertConfiguracion(Configuracion row) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    // Registered before the statement runs, so the value is already known as a secret if this
    // write fails and its error text is logged.
    if (holdsSecret(row.nombre))
        addSecret(row.valor);
    // The RETURNING clause makes the insert yield a row, which is why its kind is returning, while
    // the plain UPDATE and DELETE below use write. The clause and the kind have to change
    // together.
    FirebirdStatement st{QStringLiteral("INSERT INTO CONFIGURACIONES (NOMBRE, VALOR, EMPRESA_API_ID, SUCURSAL_API_ID) "
                                        "VALUES (?, ?, ?, ?) RETURNING 1 AS AFFECTED"),
                         {row.nombre, row.valor, bindInt(row.empresaApiId), bindInt(row.sucursalApiId)},
                         FirebirdStatementKind::returning};
    const bool written =
        co_await writeRow(std::move(st), LogLevel::info, QStringLiteral("Error al guardar configuración: "),
                          firebird_log::saveConfigError);
    co_return written;
}

QCoro::Task<bool> FirebirdBD::updateConfiguracion(Configuracion row) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    if (holdsSecret(row.nombre))
        addSecret(row.valor);
    // Name, company and branch identify the row and row.id is not used, so a renamed setting
    // cannot be saved this way. VALOR is bound first here, unlike in the insert, because SET comes
    // before WHERE.
    FirebirdStatement st{QStringLiteral("UPDATE CONFIGURACIONES SET VALOR = ? WHERE NOMBRE = ? AND EMPRESA_API_ID = ? "
                                        "AND SUCURSAL_API_ID = ?"),
                         {row.valor, row.nombre, bindInt(row.empresaApiId), bindInt(row.sucursalApiId)},
                         FirebirdStatementKind::write};
    const bool written =
        co_await writeRow(std::move(st), LogLevel::info, QStringLiteral("Error al actualizar configuración: "),
                          firebird_log::updateConfigError);
    co_return written;
}

QCoro::Task<bool> FirebirdBD::deleteConfiguracion(Configuracion row) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    // The value is not part of this statement, so there is no secret to register. As in the
    // update, row.id plays no part.
    FirebirdStatement st{QStringLiteral("DELETE FROM CONFIGURACIONES WHERE NOMBRE = ? AND EMPRESA_API_ID = ? AND "
                                        "SUCURSAL_API_ID = ?"),
                         {row.nombre, bindInt(row.empresaApiId), bindInt(row.sucursalApiId)},
                         FirebirdStatementKind::write};
    const bool written =
        co_await writeRow(std::move(st), LogLevel::info, QStringLiteral("Error al eliminar configuración: "),
                          firebird_log::deleteConfigError);
    co_return written;
}

// Looks up each row and then inserts or updates it, one after the other. The result is the number
// of rows written, which callers compare with the size of their list: if one write out of 5 fails,
// the loop goes on and returns 4.
QCoro::Task<int> FirebirdBD::masiveSaveConfiguraciones(QList<Configuracion> rows) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return 0;
    int stored = 0;
    for (const Configuracion &row : rows) {
        // Uses the company and branch of the row itself, so one list may mix several of them.
        FirebirdStatement st = configuracionLookup(row.nombre, bindInt(row.empresaApiId), bindInt(row.sucursalApiId));
        const FirebirdOutcome out = co_await execute(std::move(st));
        // A failed lookup ends the whole run, since it leaves open whether to insert or update.
        // Rows written in earlier rounds are not undone here.
        if (!out.ok)
            throw FirebirdError(out.error);
        bool written = false;
        if (out.rows.isEmpty())
            written = co_await insertConfiguracion(row);
        else
            written = co_await updateConfiguracion(row);
        if (written)
            ++stored;
    }
    co_return stored;
}

QCoro::Task<std::vector<Empresa>> FirebirdBD::getEmpresas(qint64 empresaId, qint64 sucursalId) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return std::vector<Empresa>{};
    // The ERP name is fixed in the query, so rows of the same company and branch with another ERP
    // value are not returned.
    FirebirdStatement st{QStringLiteral("SELECT * FROM EMPRESAS WHERE ERP = ? AND EMPRESA_API_ID = ? AND "
                                        "SUCURSAL_API_ID = ?"),
                         {QStringLiteral("VELNOR"), empresaId, sucursalId},
                         FirebirdStatementKind::select};
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok)
        throw FirebirdError(out.error);
    co_return empresasListFromJson(rowsToJson(out.rows));
}

QCoro::Task<bool> FirebirdBD::insertEmpresa(Empresa empresa) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    // Both credentials are registered before the insert runs, so they are known as secrets when a
    // failure is logged.
    addSecret(empresa.password.value_or(QString()));
    addSecret(empresa.token.value_or(QString()));
    // Ten columns, ten question marks and ten values in the same order; a new column has to be
    // added in all three places. An absent optional is stored as NULL.
    FirebirdStatement st{QStringLiteral("INSERT INTO EMPRESAS (ERP, NOMBRE, SUCURSAL, EMPRESA_API_ID, SUCURSAL_API_ID, "
                                        "USUARIO, PASSWORD, TOKEN, FECHA_EXPIRA, FECHA_ULTIMA_SINCRO) VALUES (?, ?, ?, "
                                        "?, ?, ?, ?, ?, ?, ?) RETURNING 1 AS AFFECTED"),
                         {bindText(empresa.erp), bindText(empresa.nombre), bindText(empresa.sucursal),
                          bindInt(empresa.empresaApiId), bindInt(empresa.sucursalApiId), bindText(empresa.usuario),
                          bindText(empresa.password), bindText(empresa.token), bindDateTime(empresa.fechaExpira),
                          bindDateTime(empresa.fechaUltimaSincro)},
                         FirebirdStatementKind::returning};
    const bool written = co_await writeRow(std::move(st), LogLevel::error, QStringLiteral("Error al guardar empresa: "),
                                           firebird_log::saveEmpresaError);
    co_return written;
}

QCoro::Task<bool> FirebirdBD::updateEmpresa(Empresa empresa) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    addSecret(empresa.password.value_or(QString()));
    addSecret(empresa.token.value_or(QString()));
    // Finds the row by ID, bound last as the ninth value. The other eight columns are all
    // overwritten, and an absent field becomes NULL, so the caller must pass a complete row and
    // not just the changes. The company and branch ids are not in the SET list and keep their
    // stored values.
    FirebirdStatement st{
        QStringLiteral("UPDATE EMPRESAS SET ERP = ?, NOMBRE = ?, SUCURSAL = ?, USUARIO = ?, PASSWORD = "
                       "?, TOKEN = ?, FECHA_EXPIRA = ?, FECHA_ULTIMA_SINCRO = ? WHERE ID = ?"),
        {bindText(empresa.erp), bindText(empresa.nombre), bindText(empresa.sucursal), bindText(empresa.usuario),
         bindText(empresa.password), bindText(empresa.token), bindDateTime(empresa.fechaExpira),
         bindDateTime(empresa.fechaUltimaSincro), bindInt(empresa.id)},
        FirebirdStatementKind::write};
    // Runs through execute() directly, so true means that the statement ran without an error; the
    // number of rows it matched is not looked at.
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok) {
        logFailure(LogLevel::error, QStringLiteral("Error al actualizar empresa: "), out.error,
                   firebird_log::updateEmpresaError);
        co_return false;
    }
    co_return true;
}

} // namespace corvane
