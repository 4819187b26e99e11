#pragma once

#include "sync/sales/sales_store.h"

#include "records/documento_folios_origen.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// The sales whose registration in the ERP has begun and whose folio link is not stored locally
// yet, kept in the settings row "VENTAS_REGISTRO_ERP_PENDIENTE" of the company and branch (a
// compact JSON list) in the local store of the mode, so that it survives the program.
//
// An entry is written before a sale is posted to the ERP and removed once its folio link is
// stored locally, or once the ERP certainly holds no document of it. An entry left behind
// means that the program stopped, or the answer was lost, while the ERP may have registered the
// sale: the push must not post that sale again. When the ERP's answer arrived but the local
// link could not be stored, the entry also keeps the links, so a later push can store them.
//
// The first call reads the row; later calls of the same object work on what it read and wrote
// (an object lives for one sale's decision under the push lock, which serialises every writer).
class SaleRegistrationJournal {
public:
    static inline const QString kRowName = QStringLiteral("VENTAS_REGISTRO_ERP_PENDIENTE");

    struct Entry {
        qint64 corvaneId = 0;
        QString noOrden;
        QDateTime inicio;
        // Known once the ERP answered: the ERP id and folio of each link.
        std::vector<DocumentoFoliosOrigen> links;
    };

    SaleRegistrationJournal(SalesStore &store, qint64 empresaId, qint64 sucursalId);

    // Every entry. Throws when the row cannot be read or its value is not a journal.
    QCoro::Task<QList<Entry>> entries();
    // The entry of a sale, or none. Throws as entries().
    QCoro::Task<std::optional<Entry>> entryOf(qint64 corvaneId);
    // Adds (or replaces) the entry of a sale. Throws when it is not stored.
    QCoro::Task<void> put(Entry entry);
    // Removes the entry of a sale; nothing when there is none. Throws when not stored.
    QCoro::Task<void> remove(qint64 corvaneId);

    static QString encode(const QList<Entry> &entries);
    // Throws JsonReadError for a value that is not a journal.
    static QList<Entry> decode(const QString &value);

private:
    QCoro::Task<void> write(QList<Entry> entries);

    SalesStore &m_store;
    qint64 m_empresaId;
    qint64 m_sucursalId;
    std::optional<Configuracion> m_row; // the row as last read or written
    std::optional<QList<Entry>> m_entries;
};

} // namespace corvane
