#pragma once

#include "sync/job/cancellation_token.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane {

class ApiVelnorService;
class CorvaneApiService;
class CorvaneErpBd;
class FirebirdBD;
class MutexJob;

// The desktop window's article engine, shared by the whole program: article passes on a
// periodic timer and on request, one at a time (a request made during a pass joins it), each
// with its own cancellation token. It caches one ERP facade and one platform service across
// passes and holds the handles of both local stores.
//
// Everything runs on the event loop of the main thread. No operation throws. The store
// handles are not owned: whoever sets them keeps them alive while a pass may use them (and
// clears them before destroying a store).
class DesktopArtSyncService {
public:
    static constexpr int kMinIntervalMinutes = 1;
    static constexpr int kMaxIntervalMinutes = 1440;

    // The store handles (start-up, the synchronisation bar, syncNow).
    static FirebirdBD *firebirdDB();
    static void setFirebirdDB(FirebirdBD *db);
    static CorvaneErpBd *sqliteDB();
    static void setSqliteDB(CorvaneErpBd *db);

    // Arms the periodic timer (re-arms it when armed) and requests an automatic pass at once.
    // Returns at once. With `isActivation` the user's choice is recorded.
    static void startPeriodicSync(bool isActivation = false);
    // Stops the timer, cancels the running pass and waits for it to end.
    static QCoro::Task<> stopPeriodicSync();
    // Cancels and awaits the running pass, drops the cached clients and the last sync date,
    // and, when "SYNC_ARTICULOS" is "S", requests a pass and re-arms the timer.
    static QCoro::Task<> restartNow();
    // Takes the store handles, drops the cached ERP facade and requests a forced pass; waits for
    // the pass that covers the request (the running one, when a pass is running).
    static QCoro::Task<> syncNow(FirebirdBD *firebirdDB, CorvaneErpBd *sqliteDB);
    // Cancels the running pass and waits for it to end; nothing when no pass runs.
    static QCoro::Task<> cancelCurrentSync();
    // The end of the last completed pass; none after a restart or for text that is no date.
    static std::optional<QDateTime> getLastSyncDate();
    // The pass's report of a missing store handle.
    static void showErrorDataBaseInit();

    // The period in minutes of a stored interval: clamped to 1..1440.
    static int clampInterval(int minutes);

    // State, for the screens and tests.
    static bool isPeriodicActive();
    // The armed timer's period, or none.
    static std::optional<std::chrono::milliseconds> timerInterval();
    static bool isPassInFlight();
    static std::shared_ptr<CancellationToken> currentToken();
    static MutexJob &mutex();
    static std::shared_ptr<ApiVelnorService> cachedErpService();
    static std::shared_ptr<CorvaneApiService> cachedPlatformService();

    // Tests: the length of a "minute" of the timer (60 s in production).
    static void setMinuteForTests(std::chrono::milliseconds minute);
    // Tests: stops the timer, waits for a pass in flight and drops every cached object and
    // handle, as at program start.
    static QCoro::Task<> resetForTests();

private:
    static void enqueueSync(bool partial = false);
    static QCoro::Task<> runSerial(bool forced);
    static QCoro::Task<> performSync(bool forced, std::shared_ptr<CancellationToken> token);
    static QCoro::Task<> watchPass();
    static void armTimer();
    static void stopTimer();
    static QCoro::Task<> waitInFlight(bool logFailure);
};

} // namespace corvane
