#pragma once

#include "sync/sales/sales_store.h"

namespace corvane {

class FirebirdBD;

// The sales side over the Firebird store. The store itself never throws; a failed read or a
// write that did not happen becomes a SalesStoreError here, so that no caller takes a failure
// for "not found".
class FirebirdSalesStore : public SalesStore {
public:
    explicit FirebirdSalesStore(FirebirdBD &db)
        : m_db(db) {}

    QString name() const override { return QStringLiteral("Firebird"); }
    QCoro::Task<std::vector<DocumentoFoliosOrigen>> linksOf(qint64 corvaneId) override;
    // Stamps the link with the preferences' company and branch.
    QCoro::Task<void> insertLink(DocumentoFoliosOrigen link) override;
    // The statements of the single calls, one after another.
    QCoro::Task<StoredSale> storedSale(qint64 corvaneId) override;
    QCoro::Task<RecordedRegistration> recordRegistration(SaleRegistrationEntry entry) override;
    QCoro::Task<void> upsertVentas(std::vector<Venta> ventas, qint64 empresaId, qint64 sucursalId) override;
    QCoro::Task<QList<Configuracion>> settingsRows(qint64 empresaId, qint64 sucursalId) override;
    QCoro::Task<std::optional<Configuracion>> settingRow(QString nombre, qint64 empresaId, qint64 sucursalId) override;
    QCoro::Task<Configuracion> saveSettingRow(Configuracion row, bool exists) override;
    QCoro::Task<std::vector<SaleRegistrationEntry>> journalEntries() override;
    QCoro::Task<std::optional<SaleRegistrationEntry>> journalEntry(qint64 corvaneId) override;
    QCoro::Task<void> putJournalEntry(SaleRegistrationEntry entry) override;
    QCoro::Task<void> removeJournalEntry(qint64 corvaneId) override;

private:
    FirebirdBD &m_db;
};

} // namespace corvane
