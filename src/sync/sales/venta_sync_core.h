#pragma once

#include "sync/job/cancellation_token.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace corvane {

class CorvaneApiService;
class CorvaneErpBd;
class SyncSession;

// The sales pass of the background task "ventas_sync_task": the desktop pass on the task's own
// SQLite connection alone, without timer, busy flag or Firebird store, returning nothing.
// Log entries: title "MobileVentasSyncService", key "MOBILE_SYNC_VENTAS".
//
// The entry point makes one, with its session and its store, and owns it. The platform client
// is made at the first pass that gets past the user check and kept for the later passes of the
// same session and database; a change of session drops it. A pass keeps the database and the
// client it began with alive to its end, so the owner may replace or drop the database at any
// time. Await shutdown() before destroying the object: it cancels the running passes (between
// two sales, never inside one) and waits for them; one destroyed without it cancels its
// passes, which then end on their own without touching it.
class VentaSyncCore {
public:
    static inline const QString kTitle = QStringLiteral("MobileVentasSyncService");
    static inline const QString kKey = QStringLiteral("MOBILE_SYNC_VENTAS");

    VentaSyncCore(SyncSession &session, std::shared_ptr<CorvaneErpBd> sqliteDB);
    ~VentaSyncCore();
    VentaSyncCore(const VentaSyncCore &) = delete;
    VentaSyncCore &operator=(const VentaSyncCore &) = delete;

    // The database of the next pass (may be absent): the task run's own connection.
    std::shared_ptr<CorvaneErpBd> sqliteDB() const;
    void setSqliteDB(std::shared_ptr<CorvaneErpBd> db);

    // One pass. Fails only with CancelledSyncException: when the token is cancelled at its
    // start, or between two sales by shutdown; every other failure ends in a log entry and a
    // normal return.
    QCoro::Task<> performSync(bool force, std::shared_ptr<CancellationToken> token);
    // Cancels the running passes and waits for their ends; later passes end cancelled at once.
    QCoro::Task<> shutdown();

    // State, for tests.
    int runningPasses() const;
    std::shared_ptr<CorvaneApiService> apiService() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace corvane
