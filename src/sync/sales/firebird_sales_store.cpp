/*
 * Carries the sales engine's reads and writes to the Firebird database and turns its two ways of
 * reporting trouble into one exception type. Folio links and single settings rows come back with a
 * failed flag or a bool, which is tested here; the journal calls throw FirebirdError, which is
 * caught and reworded. The object keeps only a reference to the database, so the database must
 * outlive it and its running tasks.
 */
#include "sync/sales/firebird_sales_store.h"

#include "store/firebird/firebird_bd.h"

#include "core/preferences/preferences.h"

namespace corvane {

QCoro::Task<std::vector<DocumentoFoliosOrigen>> FirebirdSalesStore::linksOf(qint64 corvaneId) {
    const FirebirdRead<std::vector<DocumentoFoliosOrigen>> read = co_await m_db.getDocumentosFoliosOrigen(corvaneId);
    if (read.failed)
        throw SalesStoreError(QStringLiteral("No se pudieron leer los folios de la venta en Firebird: ") + read.error);
    // No value without a failure means the sale has no links, so callers get an empty vector.
    co_return read.value.value_or(std::vector<DocumentoFoliosOrigen>{});
}

QCoro::Task<void> FirebirdSalesStore::insertLink(DocumentoFoliosOrigen link) {
    link.empresaApiId = Preferences::empresaId();
    link.sucursalApiId = Preferences::sucursalId();
    // Copied out first because the link is moved into the insert, and the error text still needs
    // its folio.
    const QString folio = link.erpFolio.value_or(QString());
    const bool ok = co_await m_db.insertDocumentoFoliosOrigen(std::move(link));
    if (!ok)
        throw SalesStoreError(QStringLiteral("Firebird no guardó el folio ") + folio);
}

QCoro::Task<void> FirebirdSalesStore::upsertVentas(std::vector<Venta> ventas, qint64 empresaId, qint64 sucursalId) {
    co_await m_db.syncVentas(std::move(ventas), empresaId, sucursalId);
}

QCoro::Task<QList<Configuracion>> FirebirdSalesStore::settingsRows(qint64 empresaId, qint64 sucursalId) {
    QList<Configuracion> rows = co_await m_db.getConfiguraciones(empresaId, sucursalId);
    co_return rows;
}

QCoro::Task<std::optional<Configuracion>> FirebirdSalesStore::settingRow(QString nombre, qint64 empresaId,
                                                                         qint64 sucursalId) {
    const FirebirdRead<Configuracion> read = co_await m_db.getConfiguracion(nombre, empresaId, sucursalId);
    if (read.failed)
        throw SalesStoreError(QStringLiteral("No se pudo leer la configuración ") + nombre +
                              QStringLiteral(" en Firebird: ") + read.error);
    // An empty optional here means the row does not exist, since a failed read has already thrown.
    co_return read.value;
}

// The caller chooses between update and insert through exists; the row is returned as it was
// passed in, not read back.
QCoro::Task<Configuracion> FirebirdSalesStore::saveSettingRow(Configuracion row, bool exists) {
    const QString nombre = row.nombre;
    bool ok = false;
    if (exists)
        ok = co_await m_db.updateConfiguracion(row);
    else
        ok = co_await m_db.insertConfiguracion(row);
    if (!ok)
        throw SalesStoreError(QStringLiteral("Firebird no guardó la configuración ") + nombre);
    co_return row;
}

namespace {

SalesStoreError journalError(const FirebirdError &e) {
    return SalesStoreError(QStringLiteral("Registro de ventas pendientes en Firebird: ") + e.text());
}

} // namespace

QCoro::Task<StoredSale> FirebirdSalesStore::storedSale(qint64 corvaneId) {
    StoredSale stored;
    // Two separate reads; if either throws, the caller gets no partly filled sale.
    stored.links = co_await linksOf(corvaneId);
    stored.entry = co_await journalEntry(corvaneId);
    co_return stored;
}

QCoro::Task<RecordedRegistration> FirebirdSalesStore::recordRegistration(SaleRegistrationEntry entry) {
    RecordedRegistration recorded;
    // The links are copied before the entry is moved into the journal write, because the loop
    // below still needs them.
    const std::vector<DocumentoFoliosOrigen> links = entry.links;
    try {
        co_await putJournalEntry(std::move(entry));
    } catch (...) {
        // Kept rather than thrown, so the links are still inserted when the journal write fails.
        recorded.journalFailure = std::current_exception();
    }
    for (const DocumentoFoliosOrigen &link : links) {
        std::exception_ptr failure;
        try {
            co_await insertLink(link);
        } catch (...) {
            failure = std::current_exception();
        }
        // One slot per link in the same order, null on success: with three links and a failing
        // second one the list is null, error, null.
        recorded.linkFailures.push_back(failure);
    }
    co_return recorded;
}

QCoro::Task<std::vector<SaleRegistrationEntry>> FirebirdSalesStore::journalEntries() {
    std::vector<SaleRegistrationEntry> entries;
    try {
        entries = co_await m_db.getSaleJournal();
    } catch (const FirebirdError &e) {
        throw journalError(e);
    }
    co_return entries;
}

QCoro::Task<std::optional<SaleRegistrationEntry>> FirebirdSalesStore::journalEntry(qint64 corvaneId) {
    std::vector<SaleRegistrationEntry> entries;
    try {
        entries = co_await m_db.getSaleJournal(corvaneId);
    } catch (const FirebirdError &e) {
        throw journalError(e);
    }
    if (entries.empty())
        co_return std::nullopt;
    co_return entries.front();
}

QCoro::Task<void> FirebirdSalesStore::putJournalEntry(SaleRegistrationEntry entry) {
    try {
        co_await m_db.putSaleJournalEntry(std::move(entry));
    } catch (const FirebirdError &e) {
        throw journalError(e);
    }
}

QCoro::Task<void> FirebirdSalesStore::removeJournalEntry(qint64 corvaneId) {
    try {
        co_await m_db.removeSaleJournalEntry(corvaneId);
    } catch (const FirebirdError &e) {
        throw journalError(e);
    }
}

} // namespace corvane
