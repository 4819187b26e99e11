#pragma once

#include "core/settings/configuracion.h"
#include "records/documento_folios_origen.h"
#include "records/sale_registration_entry.h"
#include "records/venta.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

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
