// The sales registration journal of the local database, apart from the other tables so
// that its table and its move out of the settings rows read in one place.
#include "store/sqlite/corvane_schema.h"

#include "store/sqlite/sql_session.h"

#include "records/json_read.h"
#include "records/sale_registration_entry.h"

namespace corvane {

namespace {

const QString kTitle = QStringLiteral("CorvaneErpBd");
const QString kKey = QStringLiteral("SQLITE_MIGRATION_VENTAS_REGISTRO");

// The journal step asks this first and runs the CREATE TABLE statement when the answer is no. The
// table name is a literal here and must stay equal to the one in saleJournalTableSql.
bool tableExists(SqlSession &session) {
    return !session
                .select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = "
                                       "'ventas_registro_erp_table';"))
                .isEmpty();
}

// Moves the entries of the version-7 settings rows into the table, keeping an entry that the
// table holds already, and deletes each row whose entries moved.
void moveLegacyRows(SqlSession &session) {
    // The filter is the name alone, so the rows of all companies and branches come back together.
    // The column order fixes the indexes used below: 0 id, 1 company, 2 branch, 3 the stored text.
    const QList<SqlRow> rows = session.select(
        QStringLiteral("SELECT id, empresa_api_id, sucursal_api_id, valor FROM configuraciones_table WHERE nombre = ?"),
        {kLegacySaleJournalRow});
    for (const SqlRow &row : rows) {
        const qint64 id = row.value(0).toLongLong();
        QList<SaleRegistrationEntry> entries;
        try {
            entries = SaleRegistrationEntry::fromLegacyRow(row.value(3).toString(), row.value(1).toLongLong(),
                                                           row.value(2).toLongLong());
        } catch (const JsonReadError &e) {
            // The continue below passes over both the inserts and the DELETE, so one unreadable
            // row does not stop the others from moving. An exception of another type is not caught
            // here and ends the step.
            session.log(LogLevel::error,
                        QStringLiteral("El registro de ventas pendientes (") + kLegacySaleJournalRow +
                            QStringLiteral(", fila %1) no se puede leer y se deja como está: ").arg(id) + e.text(),
                        kTitle, kKey);
            continue;
        }
        for (const SaleRegistrationEntry &e : entries)
            session.execute(QStringLiteral("INSERT INTO ventas_registro_erp_table (corvane_id, no_orden, "
                                           "empresa_api_id, sucursal_api_id, inicio, motivo, folios) VALUES (?, ?, "
                                           "?, ?, ?, ?, ?) ON CONFLICT (corvane_id) DO NOTHING"),
                            {e.corvaneId, SaleRegistrationEntry::notNull(e.noOrden), e.empresaApiId, e.sucursalApiId,
                             e.inicio.isValid() ? QVariant(e.inicio.toMSecsSinceEpoch()) : QVariant(qint64(0)),
                             SaleRegistrationEntry::boundedMotivo(e.motivo),
                             SaleRegistrationEntry::notNull(SaleRegistrationEntry::encodeLinks(e.links))});
        // The delete comes after the inserts, so an insert that throws leaves this statement
        // unreached and the entries still in the settings row.
        session.execute(QStringLiteral("DELETE FROM configuraciones_table WHERE id = ?"), {id});
        session.log(LogLevel::info,
                    QStringLiteral("Registro de ventas pendientes movido a su tabla: %1 ventas").arg(entries.size()),
                    kTitle, kKey);
    }
}

} // namespace

// The primary key on corvane_id allows one row per sale and is the conflict target of the INSERT
// in moveLegacyRows. An entry without a valid start time is stored with inicio 0, the same as the
// column default.
QString CorvaneSchema::saleJournalTableSql() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"ventas_registro_erp_table\" ("
                          "\"corvane_id\" INTEGER NOT NULL PRIMARY KEY, "
                          "\"no_orden\" TEXT NOT NULL DEFAULT '', "
                          "\"empresa_api_id\" INTEGER NOT NULL DEFAULT 0, "
                          "\"sucursal_api_id\" INTEGER NOT NULL DEFAULT 0, "
                          "\"inicio\" INTEGER NOT NULL DEFAULT 0, "
                          "\"motivo\" TEXT NOT NULL DEFAULT '', "
                          "\"folios\" TEXT NOT NULL DEFAULT '');");
}

// The table has to exist before the move inserts into it. From version 7 both parts run; from
// version 8 the table is checked and the settings rows are not read. The move selects from
// configuraciones_table, so for an older file that table must be there before this step.
void CorvaneSchema::saleJournalStep(SqlSession &session, int from) {
    if (!tableExists(session))
        session.executeDirect(saleJournalTableSql());
    if (from < 8)
        moveLegacyRows(session);
}

} // namespace corvane
