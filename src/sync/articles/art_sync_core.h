#pragma once

#include "sync/job/cancellation_token.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace corvane {

class ApiVelnorService;
class CorvaneApiService;
class CorvaneErpBd;
class SyncSession;

// The background variant of the article pass, for the background-task entry point: the same
// steps as the desktop pass, logged as "MobileSyncService" / "MOBILE_SYNC_ARTICULOS", always
// on the SQLite database, with no lock and no pass in flight (it is serialised with nothing).
//
// The entry point makes one, with its session and its store, and owns it. Its two clients are
// made on first use and serve the later passes of the same session; a change of session drops
// both (and a pass that starts under another stored session builds them anew). The platform
// client is also made anew for a pass on another database than the one it was made with.
//
// A pass keeps the database it began with alive to its end, so the owner may replace or drop
// it at any time. Await shutdown() before destroying the object: it cancels the running passes
// and waits for them. One destroyed without it cancels its passes, which then end on their own
// without touching it. Everything runs on the event loop of the main thread.
class ArtSyncCore {
public:
    ArtSyncCore(SyncSession &session, std::shared_ptr<CorvaneErpBd> sqliteDB);
    ~ArtSyncCore();
    ArtSyncCore(const ArtSyncCore &) = delete;
    ArtSyncCore &operator=(const ArtSyncCore &) = delete;

    // The database of the next pass (may be absent); the entry point sets its own connection.
    std::shared_ptr<CorvaneErpBd> sqliteDB() const;
    void setSqliteDB(std::shared_ptr<CorvaneErpBd> db);

    // One background pass. Ends normally after a completed, skipped or failed pass; ends with
    // CancelledSyncException only when the token was cancelled (by its holder or by shutdown).
    QCoro::Task<> performSync(bool forced, std::shared_ptr<CancellationToken> token);
    // Cancels the running passes and waits for their ends; later passes end cancelled at once.
    QCoro::Task<> shutdown();

    // State, for tests.
    int runningPasses() const;
    std::shared_ptr<ApiVelnorService> cachedErpService() const;
    std::shared_ptr<CorvaneApiService> cachedPlatformService() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace corvane
