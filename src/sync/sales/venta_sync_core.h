#pragma once

#include "sync/job/cancellation_token.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace corvane {

class CorvaneApiService;
class CorvaneErpBd;

// The sales pass of the background task "ventas_sync_task": the desktop pass on the task's own
// SQLite connection alone, without timer, busy flag or Firebird store, returning nothing.
// Log entries: title "MobileVentasSyncService", key "MOBILE_SYNC_VENTAS".
class VentaSyncCore {
public:
    static inline const QString kTitle = QStringLiteral("MobileVentasSyncService");
    static inline const QString kKey = QStringLiteral("MOBILE_SYNC_VENTAS");

    // The task run's database (not owned).
    static void setSqliteDB(CorvaneErpBd *db);
    static CorvaneErpBd *sqliteDB();

    // One pass. Fails only with CancelledSyncException when the token is cancelled at its
    // start; every other failure ends in a log entry and a normal return.
    static QCoro::Task<> performSync(bool force, std::shared_ptr<CancellationToken> token);

    // Tests: forget the platform service of the background passes.
    static void resetForTests();
};

} // namespace corvane
