#pragma once

#include "sync/sales/sales_store.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace corvane {

// A sale held by the registration journal: its post to the ERP had an unknown outcome, so it is
// never posted again until its folio link turns up or a person releases it.
struct HeldSale {
    qint64 corvaneId = 0;
    QString noOrden;
    QDateTime since; // when the post began
    QString motivo;  // why the outcome is unknown (empty: the program stopped during the post)
};

// The held sales of one store, for the sales engine and the sales page: listed, and released
// one at a time after a person checked in the ERP that the sale is not registered there. Both
// run under the push lock, so they never cut into a sale being decided.
//
// Log entries: title "DESKTOP_SYNC_SALES", the order number as key.
class HeldSales {
public:
    explicit HeldSales(std::shared_ptr<SalesStore> store)
        : m_store(std::move(store)) {}

    // The held sales, oldest first. Throws when the store cannot be read.
    QCoro::Task<std::vector<HeldSale>> list();
    // Removes the journal entry of a held sale, so that the next pass registers it, and logs a
    // warning naming the order and the reason. Throws (Failure, Spanish text) when the reason is
    // blank, the sale is not held (no entry, or the ERP's answer is known: its link is pending
    // and releasing it would register it twice), or the store fails.
    QCoro::Task<void> release(qint64 corvaneId, QString reason);

private:
    std::shared_ptr<SalesStore> m_store;
};

} // namespace corvane
