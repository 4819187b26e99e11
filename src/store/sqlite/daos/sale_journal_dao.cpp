/*
 * Stores one journal row per sale and reads it back as an entry. The coroutine calls each send one
 * static form to the database object as a job. Writing and reading mirror each other: putIn
 * encodes the links and turns the start time into milliseconds, and entriesIn reverses both, so a
 * change to one side needs the same change on the other.
 */
#include "store/sqlite/daos/sale_journal_dao.h"

#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/sql_session.h"

namespace corvane {

// With an id it reads that sale's row, without one the whole journal. Sales with the same start
// time are ordered by id, which keeps the order stable.
std::vector<SaleRegistrationEntry> SaleJournalDao::entriesIn(SqlSession &session, std::optional<qint64> corvaneId) {
    const QString columns = QStringLiteral("SELECT corvane_id, no_orden, empresa_api_id, sucursal_api_id, inicio, "
                                           "motivo, folios FROM ventas_registro_erp_table");
    const QList<SqlRow> rows = corvaneId
                                   ? session.select(columns + QStringLiteral(" WHERE corvane_id = ?"), {*corvaneId})
                                   : session.select(columns + QStringLiteral(" ORDER BY inicio ASC, corvane_id ASC"));
    std::vector<SaleRegistrationEntry> out;
    for (const SqlRow &row : rows) {
        SaleRegistrationEntry e;
        // Columns are read by position, so these indexes must follow the order of the SELECT list
        // above.
        e.corvaneId = row.value(0).toLongLong();
        e.noOrden = row.value(1).toString();
        e.empresaApiId = row.value(2).toLongLong();
        e.sucursalApiId = row.value(3).toLongLong();
        const qint64 inicio = row.value(4).toLongLong();
        // 0 stands for no start time, as putIn writes it for an invalid one. Such entries
        // therefore come first in the full list.
        e.inicio = inicio > 0 ? QDateTime::fromMSecsSinceEpoch(inicio) : QDateTime();
        e.motivo = row.value(5).toString();
        // The id and start time are passed along, so both must be set before this step. A decoding
        // error leaves the loop, and one unreadable row then fails the whole read.
        e.links = SaleRegistrationEntry::decodeLinks(row.value(6).toString(), e.corvaneId, e.inicio);
        out.push_back(std::move(e));
    }
    return out;
}

// The upsert relies on corvane_id being unique. On a conflict every other column is overwritten,
// so the caller must pass the complete entry, not just the changed fields.
void SaleJournalDao::putIn(SqlSession &session, const SaleRegistrationEntry &e) {
    session.execute(QStringLiteral("INSERT INTO ventas_registro_erp_table (corvane_id, no_orden, empresa_api_id, "
                                   "sucursal_api_id, inicio, motivo, folios) VALUES (?, ?, ?, ?, ?, ?, ?) "
                                   "ON CONFLICT (corvane_id) DO UPDATE SET no_orden = excluded.no_orden, "
                                   "empresa_api_id = excluded.empresa_api_id, sucursal_api_id = "
                                   "excluded.sucursal_api_id, inicio = excluded.inicio, motivo = excluded.motivo, "
                                   "folios = excluded.folios"),
                    {e.corvaneId, SaleRegistrationEntry::notNull(e.noOrden), e.empresaApiId, e.sucursalApiId,
                     e.inicio.isValid() ? e.inicio.toMSecsSinceEpoch() : qint64(0),
                     SaleRegistrationEntry::boundedMotivo(e.motivo),
                     SaleRegistrationEntry::notNull(SaleRegistrationEntry::encodeLinks(e.links))});
}

// The statement's result is compared with 0 to tell a removed row from a sale that had none.
bool SaleJournalDao::removeIn(SqlSession &session, qint64 corvaneId) {
    return session.execute(QStringLiteral("DELETE FROM ventas_registro_erp_table WHERE corvane_id = ?"), {corvaneId}) >
           0;
}

QCoro::Task<std::vector<SaleRegistrationEntry>> SaleJournalDao::entries() {
    auto job = [](SqlSession &session) { return entriesIn(session, std::nullopt); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<SaleRegistrationEntry>> SaleJournalDao::entryOf(qint64 corvaneId) {
    auto job = [corvaneId](SqlSession &session) { return entriesIn(session, corvaneId); };
    const std::vector<SaleRegistrationEntry> found = co_await m_db.run(std::move(job));
    // corvane_id is unique, so the list holds one entry at most and the first is the answer.
    if (found.empty())
        co_return std::nullopt;
    co_return found.front();
}

QCoro::Task<void> SaleJournalDao::put(SaleRegistrationEntry entry) {
    auto job = [entry = std::move(entry)](SqlSession &session) { putIn(session, entry); };
    co_await m_db.run(std::move(job));
}

QCoro::Task<bool> SaleJournalDao::remove(qint64 corvaneId) {
    auto job = [corvaneId](SqlSession &session) { return removeIn(session, corvaneId); };
    const bool removed = co_await m_db.run(std::move(job));
    co_return removed;
}

} // namespace corvane
