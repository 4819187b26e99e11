// The sales registration journal of the Firebird store: the program's own table
// VENTAS_REGISTRO_ERP (the external service does not read it), its migration step and its
// statements.
#include "store/firebird/firebird_bd.h"

#include "store/firebird/firebird_log.h"

#include "records/json_read.h"

namespace corvane {

namespace {

// Only the catalogue probe in migrateSaleJournal uses this constant; the CREATE and the other
// statements spell the name out, so a rename has to touch them all. It is compared as text, and
// Firebird keeps unquoted names in upper case, so it must stay in upper case here.
const QString kTable = QStringLiteral("VENTAS_REGISTRO_ERP");
const QString kSkipKey = QStringLiteral("FIREBIRD_MIGRATION_VENTAS_REGISTRO_TABLE_SKIP");
const QString kDoneKey = QStringLiteral("FIREBIRD_MIGRATION_VENTAS_REGISTRO_TABLE_SUCCESS");
const QString kMovedKey = QStringLiteral("FIREBIRD_MIGRATION_VENTAS_REGISTRO_MOVED");
const QString kNoConnection = QStringLiteral("No hay conexión activa a Firebird.");

// CORVANE_ID is the primary key, so a sale has at most one row. The defaults do not help the
// statements below, which name all seven columns: a NULL bound to a text column would break NOT
// NULL, and INICIO is the one column that accepts it.
const char *const kCreate = "CREATE TABLE VENTAS_REGISTRO_ERP ("
                            "CORVANE_ID BIGINT NOT NULL PRIMARY KEY, "
                            "NO_ORDEN VARCHAR(100) DEFAULT '' NOT NULL, "
                            "EMPRESA_API_ID BIGINT DEFAULT 0 NOT NULL, "
                            "SUCURSAL_API_ID BIGINT DEFAULT 0 NOT NULL, "
                            "INICIO TIMESTAMP, "
                            "MOTIVO VARCHAR(1000) DEFAULT '' NOT NULL, "
                            "FOLIOS VARCHAR(4000) DEFAULT '' NOT NULL)";

// The order here is also the order of the values in params() and of the seven placeholders in both
// writes; a new column has to be added to all of them and to the CREATE text.
const QString kColumns =
    QStringLiteral("CORVANE_ID, NO_ORDEN, EMPRESA_API_ID, SUCURSAL_API_ID, INICIO, MOTIVO, FOLIOS");

// Builds the bound values in the order of kColumns. The order number is cut to the 100 characters
// of its column, because Firebird refuses a longer text instead of shortening it. An invalid start
// time is passed on as an absent one.
QVariantList params(const SaleRegistrationEntry &e) {
    return {e.corvaneId,
            SaleRegistrationEntry::notNull(e.noOrden.left(100)),
            e.empresaApiId,
            e.sucursalApiId,
            bindDateTime(e.inicio.isValid() ? std::optional<QDateTime>(e.inicio) : std::nullopt),
            SaleRegistrationEntry::boundedMotivo(e.motivo),
            SaleRegistrationEntry::notNull(SaleRegistrationEntry::encodeLinks(e.links))};
}

// The id and the start time are filled in before the links, since decodeLinks takes both. A
// JsonReadError raised here is left to getSaleJournal, which turns it into a FirebirdError.
SaleRegistrationEntry entryOf(const FirebirdRow &row) {
    SaleRegistrationEntry e;
    e.corvaneId = firebirdAsInt(row.value(QStringLiteral("CORVANE_ID")));
    e.noOrden = row.value(QStringLiteral("NO_ORDEN")).toString();
    e.empresaApiId = firebirdAsInt(row.value(QStringLiteral("EMPRESA_API_ID")));
    e.sucursalApiId = firebirdAsInt(row.value(QStringLiteral("SUCURSAL_API_ID")));
    e.inicio = row.value(QStringLiteral("INICIO")).toDateTime();
    e.motivo = row.value(QStringLiteral("MOTIVO")).toString();
    e.links = SaleRegistrationEntry::decodeLinks(row.value(QStringLiteral("FOLIOS")).toString(), e.corvaneId, e.inicio);
    return e;
}

} // namespace

// With an id this yields one entry or none; without one it yields the whole journal, oldest start
// first, with the id settling equal times. Every failure is thrown, so an empty result means that
// there are no matching rows and not that the read went wrong.
QCoro::Task<std::vector<SaleRegistrationEntry>> FirebirdBD::getSaleJournal(std::optional<qint64> corvaneId) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        throw FirebirdError(kNoConnection);
    FirebirdStatement st{
        QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM VENTAS_REGISTRO_ERP") +
            (corvaneId ? QStringLiteral(" WHERE CORVANE_ID = ?") : QStringLiteral(" ORDER BY INICIO, CORVANE_ID")),
        corvaneId ? QVariantList{*corvaneId} : QVariantList{}, FirebirdStatementKind::select};
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok)
        throw FirebirdError(redact(out.error));
    std::vector<SaleRegistrationEntry> entries;
    // One unreadable row fails the whole read: the entries collected so far are dropped, so the
    // caller does not take a partial journal for a complete one.
    try {
        for (const FirebirdRow &row : out.rows)
            entries.push_back(entryOf(row));
    } catch (const JsonReadError &e) {
        throw FirebirdError(QStringLiteral("El registro de ventas pendientes no se puede leer: ") + e.text());
    }
    co_return entries;
}

// Stores the entry under its CORVANE_ID: a second call for the same sale replaces the other six
// columns, INICIO included. The entry is taken by value because the coroutine suspends and still
// needs it afterwards, for the error text.
QCoro::Task<void> FirebirdBD::putSaleJournalEntry(SaleRegistrationEntry entry) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        throw FirebirdError(kNoConnection);
    FirebirdStatement st{QStringLiteral("UPDATE OR INSERT INTO VENTAS_REGISTRO_ERP (") + kColumns +
                             QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?) MATCHING (CORVANE_ID)"),
                         params(entry), FirebirdStatementKind::write};
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok)
        throw FirebirdError(redact(out.error));
    // A statement that ran but touched no row also counts as a failure, so a normal return means
    // that Firebird reported a stored row.
    if (out.affected < 1)
        throw FirebirdError(QStringLiteral("Firebird no guardó el registro pendiente de la venta ") + entry.noOrden);
}

// False means only that no row had this id; database errors are thrown. Removing the same sale
// twice therefore gives true and then false.
QCoro::Task<bool> FirebirdBD::removeSaleJournalEntry(qint64 corvaneId) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        throw FirebirdError(kNoConnection);
    FirebirdStatement st{QStringLiteral("DELETE FROM VENTAS_REGISTRO_ERP WHERE CORVANE_ID = ?"),
                         {corvaneId},
                         FirebirdStatementKind::write};
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok)
        throw FirebirdError(redact(out.error));
    co_return out.affected > 0;
}

// Creates the table if needed, then empties the old settings rows into it. Unlike the other
// journal methods it does not call ensureConnected, and it logs a database failure and returns
// false instead of throwing. It can be run again after a stop halfway, because each step first
// looks at what is already there.
QCoro::Task<bool> FirebirdBD::migrateSaleJournal() {
    const QString failurePrefix = QStringLiteral("Error al migrar Firebird a versión 2: ");
    // RDB$RELATIONS is Firebird's own catalogue of tables and views. The count comes back as one
    // row, 0 or 1.
    FirebirdStatement probe{QStringLiteral("SELECT COUNT(*) AS CNT FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '") +
                                kTable + QStringLiteral("'"),
                            {},
                            FirebirdStatementKind::select};
    const FirebirdOutcome probed = co_await execute(std::move(probe));
    if (!probed.ok) {
        logFailure(LogLevel::error, failurePrefix, probed.error, firebird_log::migrationError);
        co_return false;
    }
    if (!probed.rows.isEmpty() && firebirdAsInt(probed.rows.first().value(QStringLiteral("CNT"))) != 0) {
        firebird_log::write(LogLevel::info, QStringLiteral("La tabla VENTAS_REGISTRO_ERP ya existe"), kSkipKey);
    } else {
        FirebirdStatement ddl{QString::fromLatin1(kCreate), {}, FirebirdStatementKind::ddl};
        const FirebirdOutcome done = co_await execute(std::move(ddl));
        if (!done.ok) {
            logFailure(LogLevel::error, failurePrefix, done.error, firebird_log::migrationError);
            co_return false;
        }
        firebird_log::write(LogLevel::info, QStringLiteral("Tabla VENTAS_REGISTRO_ERP creada exitosamente"), kDoneKey);
    }

    // The journal of earlier versions, kept in settings rows: moved once, row by row.
    FirebirdStatement legacy{QStringLiteral("SELECT ID, EMPRESA_API_ID, SUCURSAL_API_ID, VALOR FROM CONFIGURACIONES "
                                            "WHERE NOMBRE = ?"),
                             {kLegacySaleJournalRow},
                             FirebirdStatementKind::select};
    const FirebirdOutcome rows = co_await execute(std::move(legacy));
    if (!rows.ok) {
        logFailure(LogLevel::error, failurePrefix, rows.error, firebird_log::migrationError);
        co_return false;
    }
    // Several settings rows can share the name, each with its own company and branch, so each is
    // read, moved and deleted on its own by ID.
    for (const FirebirdRow &row : rows.rows) {
        const qint64 id = firebirdAsInt(row.value(QStringLiteral("ID")));
        QList<SaleRegistrationEntry> entries;
        try {
            entries = SaleRegistrationEntry::fromLegacyRow(row.value(QStringLiteral("VALOR")).toString(),
                                                           firebirdAsInt(row.value(QStringLiteral("EMPRESA_API_ID"))),
                                                           firebirdAsInt(row.value(QStringLiteral("SUCURSAL_API_ID"))));
        } catch (const JsonReadError &e) {
            // Deleting an unreadable row would lose its pending sales, so it stays in
            // CONFIGURACIONES. The other rows are still moved, the migration still returns true,
            // and the same error is logged on the next run.
            firebird_log::write(LogLevel::error,
                                QStringLiteral("El registro de ventas pendientes (") + kLegacySaleJournalRow +
                                    QStringLiteral(", fila %1) no se puede leer y se deja como está: ").arg(id) +
                                    e.text(),
                                firebird_log::migrationError);
            continue;
        }
        for (const SaleRegistrationEntry &entry : entries) {
            // An entry the table holds already is newer than the row's: it stays.
            FirebirdStatement known{QStringLiteral("SELECT 1 AS FOUND FROM VENTAS_REGISTRO_ERP WHERE CORVANE_ID = ?"),
                                    {entry.corvaneId},
                                    FirebirdStatementKind::select};
            // This look-up also makes a repeated run work: if an earlier one stopped after two of
            // three entries, those two are found and skipped and only the third is inserted.
            const FirebirdOutcome found = co_await execute(std::move(known));
            if (!found.ok) {
                logFailure(LogLevel::error, failurePrefix, found.error, firebird_log::migrationError);
                co_return false;
            }
            if (!found.rows.isEmpty())
                continue;
            FirebirdStatement insert{QStringLiteral("INSERT INTO VENTAS_REGISTRO_ERP (") + kColumns +
                                         QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                     params(entry), FirebirdStatementKind::write};
            const FirebirdOutcome inserted = co_await execute(std::move(insert));
            if (!inserted.ok) {
                logFailure(LogLevel::error, failurePrefix, inserted.error, firebird_log::migrationError);
                co_return false;
            }
        }
        // The settings row goes only after all its entries are in the table. Any failure above
        // returns first and leaves the row for the next run; deleting earlier could lose sales.
        FirebirdStatement drop{
            QStringLiteral("DELETE FROM CONFIGURACIONES WHERE ID = ?"), {id}, FirebirdStatementKind::write};
        const FirebirdOutcome dropped = co_await execute(std::move(drop));
        if (!dropped.ok) {
            logFailure(LogLevel::error, failurePrefix, dropped.error, firebird_log::migrationError);
            co_return false;
        }
        // The number logged is that of the entries in the settings row, including those skipped as
        // already known: three entries with one known are logged as 3.
        firebird_log::write(LogLevel::info,
                            QStringLiteral("Registro de ventas pendientes movido a la tabla VENTAS_REGISTRO_ERP: %1 "
                                           "ventas")
                                .arg(entries.size()),
                            kMovedKey);
    }
    co_return true;
}

} // namespace corvane
