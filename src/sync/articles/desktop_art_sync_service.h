#pragma once

#include "sync/job/cancellation_token.h"
#include "sync/job/pass_outcome.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class ApiVelnorService;
class CorvaneApiService;
class CorvaneErpBd;
class FirebirdBD;
class MutexJob;
class SyncSession;

// The desktop window's article engine. The application makes one, with its stores and its
// session, and owns it: article passes on a periodic timer and on request, one at a time (a
// request made during a pass joins it and gets its outcome), each with its own cancellation
// token. It caches one ERP facade and one platform service across passes; a change of session
// drops both.
//
// A pass keeps the stores it began with alive to its end (shared ownership), so the
// application may replace or drop a store at any time; the next pass takes the new one.
// Await shutdown() before destroying the engine: it stops the timer, cancels the running pass
// and waits for it. An engine destroyed without it cancels its pass, which then ends on its
// own without touching the engine.
//
// Everything runs on the event loop of the main thread. No operation throws.
class DesktopArtSyncService : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinIntervalMinutes = 1;
    static constexpr int kMaxIntervalMinutes = 1440;

    // True when the external sync service runs the periodic passes instead of the program
    // (service mode: useSyncService on and the service installed).
    using ServiceModeProbe = std::function<bool()>;

    DesktopArtSyncService(SyncSession &session, std::shared_ptr<FirebirdBD> firebirdDB,
                          std::shared_ptr<CorvaneErpBd> sqliteDB, QObject *parent = nullptr);
    ~DesktopArtSyncService() override;

    // The store handles (start-up, the synchronisation bar, syncNow).
    std::shared_ptr<FirebirdBD> firebirdDB() const;
    void setFirebirdDB(std::shared_ptr<FirebirdBD> db);
    std::shared_ptr<CorvaneErpBd> sqliteDB() const;
    void setSqliteDB(std::shared_ptr<CorvaneErpBd> db);
    // Service mode (none: never).
    void setServiceModeProbe(ServiceModeProbe probe);

    // Arms the periodic timer (re-arms it when armed) and requests an automatic pass at once.
    // Returns at once. With `isActivation` the user's choice is recorded. In service mode
    // nothing starts (logged).
    void startPeriodicSync(bool isActivation = false);
    // Stops the timer, cancels the running pass and waits for it to end.
    QCoro::Task<> stopPeriodicSync();
    // Cancels and awaits the running pass, drops the cached clients and the last sync date,
    // and, when "SYNC_ARTICULOS" is "S" (and not in service mode), requests a pass and re-arms
    // the timer.
    QCoro::Task<> restartNow();
    // Takes the store handles, drops the cached ERP facade and requests a forced pass; gives the
    // outcome of the pass that covers the request (the running one, when a pass is running).
    QCoro::Task<PassOutcome> syncNow(std::shared_ptr<FirebirdBD> firebirdDB, std::shared_ptr<CorvaneErpBd> sqliteDB);
    // Cancels the running pass and waits for it to end; nothing when no pass runs.
    QCoro::Task<> cancelCurrentSync();
    // Stops everything for good: the timer, the running pass (cancelled and awaited); later
    // requests are refused ("skipped").
    QCoro::Task<> shutdown();
    // The end of the last completed pass; none after a restart or for text that is no date.
    static std::optional<QDateTime> getLastSyncDate();
    // The pass's report of a missing store handle.
    static void showErrorDataBaseInit();

    // The period in minutes of a stored interval: clamped to 1..1440.
    static int clampInterval(int minutes);

    // State, for the screens and tests.
    bool isPeriodicActive() const;
    // The armed timer's period, or none.
    std::optional<std::chrono::milliseconds> timerInterval() const;
    bool isPassInFlight() const;
    std::shared_ptr<CancellationToken> currentToken() const;
    MutexJob &mutex();
    std::shared_ptr<ApiVelnorService> cachedErpService() const;
    std::shared_ptr<CorvaneApiService> cachedPlatformService() const;

    // Tests: the length of a "minute" of the timer (60 s in production).
    void setMinuteForTests(std::chrono::milliseconds minute);

    struct State;

signals:
    // A pass took the lock and begins (periodic passes included).
    void passStarted();
    // A pass ended, with its outcome.
    void passFinished(const corvane::PassOutcome &outcome);

private:
    std::shared_ptr<State> m_state;
};

} // namespace corvane
