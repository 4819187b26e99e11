/*
 * Declares the SQLite form of the SalesStore interface, a thin layer that has no state besides a
 * reference to the database.
 */
#pragma once

#include "sync/sales/sales_store.h"

namespace corvane {

class CorvaneErpBd;

// The sales side over the SQLite database (errors of the database reach the caller).
class SqliteSalesStore : public SalesStore {
public:
    // The database must outlive the store and the calls still pending on it, which go on using the
    // reference after a suspension.
    explicit SqliteSalesStore(CorvaneErpBd &db)
        : m_db(db) {}

    QString name() const override { return QStringLiteral("SQLite"); }
    QCoro::Task<std::vector<DocumentoFoliosOrigen>> linksOf(qint64 corvaneId) override;
    // Throws SalesStoreError when the insert reports that nothing was stored.
    QCoro::Task<void> insertLink(DocumentoFoliosOrigen link) override;
    // Each in one job of the database's worker.
    QCoro::Task<StoredSale> storedSale(qint64 corvaneId) override;
    QCoro::Task<RecordedRegistration> recordRegistration(SaleRegistrationEntry entry) override;
    QCoro::Task<void> upsertVentas(std::vector<Venta> ventas, qint64 empresaId, qint64 sucursalId) override;
    QCoro::Task<QList<Configuracion>> settingsRows(qint64 empresaId, qint64 sucursalId) override;
    QCoro::Task<std::optional<Configuracion>> settingRow(QString nombre, qint64 empresaId, qint64 sucursalId) override;
    // Ignores `exists`; throws SalesStoreError when the save gives no row back.
    QCoro::Task<Configuracion> saveSettingRow(Configuracion row, bool exists) override;
    QCoro::Task<std::vector<SaleRegistrationEntry>> journalEntries() override;
    QCoro::Task<std::optional<SaleRegistrationEntry>> journalEntry(qint64 corvaneId) override;
    QCoro::Task<void> putJournalEntry(SaleRegistrationEntry entry) override;
    QCoro::Task<void> removeJournalEntry(qint64 corvaneId) override;

private:
    // Not owned: a sales pass, for one, holds a shared_ptr to the database for as long as it uses
    // its store.
    CorvaneErpBd &m_db;
};

} // namespace corvane
