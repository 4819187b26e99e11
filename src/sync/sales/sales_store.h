#pragma once

#include "core/settings/configuracion.h"
#include "records/documento_folios_origen.h"
#include "records/sale_registration_entry.h"
#include "records/venta.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

namespace corvane {

// A local store operation of the sales side that did not happen (the store is missing, does
// not answer, or refused the write). Its text is Spanish and names the operation.
class SalesStoreError : public std::runtime_error {
public:
    explicit SalesStoreError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// What the store holds of one sale when a push decides it: its folio links and its entry in the
// registration journal, read together.
struct StoredSale {
    std::vector<DocumentoFoliosOrigen> links;
    std::optional<SaleRegistrationEntry> entry;
};

// What became of the writes that record the ERP's answer to a registration: the journal entry
// with the ERP's links, then each link. A write that did not happen carries its failure (as the
// single write would have thrown it); the others are done.
struct RecordedRegistration {
    std::exception_ptr journalFailure;
    std::vector<std::exception_ptr> linkFailures; // one per link, in order; null when stored
};

// What the sales pass and push need of the local store of the current mode. Every read that
// decides a write tells a failure (SalesStoreError, or the store's own error) apart from "not
// found"; every write either happens or fails.
class SalesStore {
public:
    virtual ~SalesStore() = default;

    // Which store: "SQLite" or "Firebird".
    virtual QString name() const = 0;

    // The folio links stored for a platform sale (empty when there are none).
    virtual QCoro::Task<std::vector<DocumentoFoliosOrigen>> linksOf(qint64 corvaneId) = 0;
    // Stores one folio link (stamped with company and branch where the store keeps them).
    virtual QCoro::Task<void> insertLink(DocumentoFoliosOrigen link) = 0;

    // The sale's links and journal entry in one read; fails as a whole when either cannot be
    // read.
    virtual QCoro::Task<StoredSale> storedSale(qint64 corvaneId) = 0;
    // Records a registration the ERP answered: puts the entry (carrying the ERP's links) into the
    // journal, then stores each of its links (as insertLink does), each write standing on its
    // own. When it fails as a whole, none of the writes counts as done.
    virtual QCoro::Task<RecordedRegistration> recordRegistration(SaleRegistrationEntry entry) = 0;

    // Inserts or updates the sales by order number.
    virtual QCoro::Task<void> upsertVentas(std::vector<Venta> ventas, qint64 empresaId, qint64 sucursalId) = 0;

    // The settings rows of a company and branch.
    virtual QCoro::Task<QList<Configuracion>> settingsRows(qint64 empresaId, qint64 sucursalId) = 0;
    // The row of a name, company and branch, or none.
    virtual QCoro::Task<std::optional<Configuracion>> settingRow(QString nombre, qint64 empresaId,
                                                                 qint64 sucursalId) = 0;
    // Updates the row when it has an id (SQLite) or exists by name (Firebird), else inserts it;
    // gives the stored row (with its id where the store gives one).
    virtual QCoro::Task<Configuracion> saveSettingRow(Configuracion row, bool exists) = 0;

    // The sales registration journal: one entry per sale, in a table of its own (never a
    // settings row). Reads tell a failure apart from "none"; writes happen or fail.
    virtual QCoro::Task<std::vector<SaleRegistrationEntry>> journalEntries() = 0;
    virtual QCoro::Task<std::optional<SaleRegistrationEntry>> journalEntry(qint64 corvaneId) = 0;
    // Inserts the entry or replaces the sale's entry.
    virtual QCoro::Task<void> putJournalEntry(SaleRegistrationEntry entry) = 0;
    // Removes the sale's entry; nothing when there is none.
    virtual QCoro::Task<void> removeJournalEntry(qint64 corvaneId) = 0;
};

} // namespace corvane
