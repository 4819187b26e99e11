/*
 * Serves the sales store's operations from SQLite, mostly by forwarding to the DAOs and turning a
 * write that stored nothing into a SalesStoreError. Reading a sale with its journal entry, and
 * recording an ERP answer, instead run as one function on a SqlSession through m_db.run(). Those
 * functions own copies of their input and return a plain result. When recording, a failed single
 * write is carried in that result and does not end the job.
 */
#include "sync/sales/sqlite_sales_store.h"

#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "store/sqlite/daos/documentos_folios_origen_dao.h"
#include "store/sqlite/daos/sale_journal_dao.h"
#include "store/sqlite/daos/ventas_dao.h"
#include "store/sqlite/sql_session.h"

#include "core/async/clock.h"

namespace corvane {

namespace {

// The row of a link, dated now when the link carries no date.
DocumentosFoliosorigenTableCompanion rowOf(const DocumentoFoliosOrigen &link) {
    // A missing platform id becomes 0 and a missing platform folio an empty text; the ERP id, ERP
    // folio and document kind pass on as they are, absent or not.
    return DocumentosFoliosorigenTableCompanion::insert(
        link.corvaneId.value_or(0), link.corvaneFolio.value_or(QString()), link.erpId, link.erpFolio, link.documento,
        link.fechaRegistro ? link.fechaRegistro : std::optional<QDateTime>(Clock::nowLocal()));
}

// Returned, not thrown, so that insertLink() and the recording job raise the same text.
SalesStoreError linkNotStored(const DocumentoFoliosOrigen &link) {
    return SalesStoreError(QStringLiteral("La base de datos local no guardó el folio ") +
                           link.erpFolio.value_or(QString()));
}

// The jobs of the combined calls (built outside the coroutines).
std::function<StoredSale(SqlSession &)> storedSaleJob(qint64 corvaneId) {
    // The id is captured by value because the function outlives this call.
    return [corvaneId](SqlSession &session) {
        StoredSale out;
        out.links = DocumentosFoliosOrigenDao::getByCorvaneIdIn(session, corvaneId);
        std::vector<SaleRegistrationEntry> entries = SaleJournalDao::entriesIn(session, corvaneId);
        // Without an entry for the sale, out.entry stays empty, which is how the caller sees
        // "none".
        if (!entries.empty())
            out.entry = std::move(entries.front());
        return out;
    };
}

std::function<RecordedRegistration(SqlSession &)> recordJob(SaleRegistrationEntry entry,
                                                            std::vector<DocumentosFoliosorigenTableCompanion> rows) {
    // The rows are the entry's links, in order.
    return [entry = std::move(entry), rows = std::move(rows)](SqlSession &session) {
        RecordedRegistration out;
        // One write lock and one commit for the lot; each write stands on its own.
        session.batch([&] {
            // A failure of the journal write is only noted, so the links below are still tried.
            try {
                SaleJournalDao::putIn(session, entry);
            } catch (...) {
                out.journalFailure = std::current_exception();
            }
            for (std::size_t i = 0; i < rows.size(); ++i) {
                std::exception_ptr failure;
                try {
                    // A refused insert is thrown inside the try so that it takes the same path as
                    // an exception from the database.
                    if (!DocumentosFoliosOrigenDao::insertIn(session, rows[i]))
                        throw linkNotStored(entry.links[i]);
                } catch (...) {
                    failure = std::current_exception();
                }
                // Pushed on success too, as null, to keep linkFailures[i] paired with
                // entry.links[i]. If the second of three links fails, the list reads null,
                // failure, null.
                out.linkFailures.push_back(failure);
            }
        });
        return out;
    };
}

} // namespace

QCoro::Task<StoredSale> SqliteSalesStore::storedSale(qint64 corvaneId) {
    StoredSale stored = co_await m_db.run(storedSaleJob(corvaneId));
    co_return stored;
}

QCoro::Task<RecordedRegistration> SqliteSalesStore::recordRegistration(SaleRegistrationEntry entry) {
    // Built before entry is moved into recordJob(), and in the order of entry.links, because the
    // job uses one index for both lists.
    std::vector<DocumentosFoliosorigenTableCompanion> rows;
    for (const DocumentoFoliosOrigen &link : entry.links)
        rows.push_back(rowOf(link));
    RecordedRegistration recorded = co_await m_db.run(recordJob(std::move(entry), std::move(rows)));
    co_return recorded;
}

QCoro::Task<std::vector<DocumentoFoliosOrigen>> SqliteSalesStore::linksOf(qint64 corvaneId) {
    std::vector<DocumentoFoliosOrigen> links = co_await m_db.documentosFoliosOrigenDao().getByCorvaneId(corvaneId);
    co_return links;
}

QCoro::Task<void> SqliteSalesStore::insertLink(DocumentoFoliosOrigen link) {
    const auto stored = co_await m_db.documentosFoliosOrigenDao().insert(rowOf(link));
    if (!stored)
        throw linkNotStored(link);
}

QCoro::Task<void> SqliteSalesStore::upsertVentas(std::vector<Venta> ventas, qint64 empresaId, qint64 sucursalId) {
    co_await m_db.ventasDao().syncFromApi(std::move(ventas), empresaId, sucursalId);
}

QCoro::Task<QList<Configuracion>> SqliteSalesStore::settingsRows(qint64 empresaId, qint64 sucursalId) {
    const std::vector<Configuracion> rows = co_await m_db.configuracionesDao().getList(empresaId, sucursalId);
    co_return QList<Configuracion>(rows.begin(), rows.end());
}

QCoro::Task<std::optional<Configuracion>> SqliteSalesStore::settingRow(QString nombre, qint64 empresaId,
                                                                       qint64 sucursalId) {
    std::optional<Configuracion> row = co_await m_db.configuracionesDao().getByName(nombre, empresaId, sucursalId);
    co_return row;
}

// The flag plays no part here: save() receives just the row, whose id decides between update and
// insert.
QCoro::Task<Configuracion> SqliteSalesStore::saveSettingRow(Configuracion row, bool exists) {
    Q_UNUSED(exists)
    const QString nombre = row.nombre;
    // The name was copied beforehand because row is moved away here and the error text still needs
    // it.
    const std::optional<Configuracion> stored = co_await m_db.configuracionesDao().save(std::move(row));
    if (!stored)
        throw SalesStoreError(QStringLiteral("La base de datos local no guardó la configuración ") + nombre);
    co_return *stored;
}

QCoro::Task<std::vector<SaleRegistrationEntry>> SqliteSalesStore::journalEntries() {
    // The temporary DAO lives to the end of the full expression, so it still exists while its call
    // is awaited. The three methods below depend on the same rule.
    std::vector<SaleRegistrationEntry> entries = co_await SaleJournalDao(m_db).entries();
    co_return entries;
}

QCoro::Task<std::optional<SaleRegistrationEntry>> SqliteSalesStore::journalEntry(qint64 corvaneId) {
    std::optional<SaleRegistrationEntry> entry = co_await SaleJournalDao(m_db).entryOf(corvaneId);
    co_return entry;
}

QCoro::Task<void> SqliteSalesStore::putJournalEntry(SaleRegistrationEntry entry) {
    co_await SaleJournalDao(m_db).put(std::move(entry));
}

QCoro::Task<void> SqliteSalesStore::removeJournalEntry(qint64 corvaneId) {
    co_await SaleJournalDao(m_db).remove(corvaneId);
}

} // namespace corvane
