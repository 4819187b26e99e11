#pragma once

#include "sync/job/cancellation_token.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace corvane {

class ApiVelnorService;
class CorvaneApiService;
class CorvaneErpBd;

// The background variant of the article pass, for the background-task entry point: the same
// steps as the desktop pass, logged as "MobileSyncService" / "MOBILE_SYNC_ARTICULOS", always
// on the SQLite database, with no lock and no pass in flight (it is serialised with nothing).
// Its two clients are made on first use and serve every later background pass of the program.
class ArtSyncCore {
public:
    // The database of the pass (never owned); the entry point sets its own connection.
    static CorvaneErpBd *sqliteDB();
    static void setSqliteDB(CorvaneErpBd *db);

    // One background pass. Ends normally after a completed, skipped or failed pass; ends with
    // CancelledSyncException only when the token was cancelled.
    static QCoro::Task<> performSync(bool forced, std::shared_ptr<CancellationToken> token);

    static std::shared_ptr<ApiVelnorService> cachedErpService();
    static std::shared_ptr<CorvaneApiService> cachedPlatformService();
    // Tests: forgets the clients and the database handle.
    static void resetForTests();
};

} // namespace corvane
