#pragma once

#include "sync/sales/folio_sync_outcome.h"
#include "sync/sales/sales_store.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace corvane {

class CorvaneApiService;
class CorvaneErpBd;
class FirebirdBD;

// What the one-sale sync works with: the stores and the platform service that the sales
// engine chose for it (held to its end).
struct FolioSync {
    bool firebird = false;
    std::shared_ptr<FirebirdBD> firebirdDB;
    std::shared_ptr<CorvaneErpBd> sqliteDB;
    std::shared_ptr<SalesStore> store; // of the mode
    std::shared_ptr<CorvaneApiService> api;
};

// The one-sale sync of the sales page for a folio (trimmed, not empty): the sale of that folio
// among the newest 1000 local sales of the company and branch, its ERP link in the same store,
// its platform copy, and, unless it is registered and not cancelled, the push of that copy
// (VentasPushService::procesarVenta, under the push lock) with the settings rows of the store
// (legacy names seeded as a pass seeds them). Never fails: every failure is an outcome, and a
// failed push is logged under the sale's order number as a pass logs it.
QCoro::Task<FolioSyncOutcome> runFolioSync(FolioSync sync, QString folio);

} // namespace corvane
