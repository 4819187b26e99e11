/*
 * Requests from the timer, startPeriodicSync, restartNow and syncNow meet in enqueueSync, which
 * starts runSerial and keeps its shared handle in `inFlight`. runSerial takes the mutex, publishes
 * a cancellation token and calls performSync, which builds the environment for ArtSyncPass::run;
 * watchPass clears the handle afterwards. The ways to stop follow one order: the timer where it
 * applies, then the token, then waitInFlight. The coroutines hold State by shared pointer, so it
 * lives as long as the last of them, even past the engine.
 */
#include "sync/articles/desktop_art_sync_service.h"

#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "core/settings/utils_api_service.h"
#include "erp/api_velnor_service.h"
#include "platform/corvane_api_service.h"
#include "sync/articles/art_sync_pass.h"
#include "sync/articles/art_sync_profile.h"
#include "sync/articles/firebird_art_sync_store.h"
#include "sync/articles/sqlite_art_sync_store.h"
#include "sync/articles/sync_failure_text.h"
#include "sync/job/cancelled_sync_exception.h"
#include "sync/job/mutex_job.h"
#include "sync/job/shared_task.h"
#include "sync/session/sync_session.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace corvane {

// Everything a pass needs of the engine. Passes hold it, never the engine, so an engine that
// goes away leaves no pass with a dangling pointer.
struct DesktopArtSyncService::State {
    // Becomes null when the engine is destroyed, so it is tested before each emit.
    QPointer<DesktopArtSyncService> owner;
    // Null while no periodic sync is armed; stopTimer destroys the timer instead of keeping a
    // stopped one.
    std::unique_ptr<QTimer> timer;
    std::shared_ptr<FirebirdBD> firebird;
    std::shared_ptr<CorvaneErpBd> sqlite;
    std::shared_ptr<ApiVelnorService> erp;
    std::shared_ptr<CorvaneApiService> platform;
    // The session the cached clients were built for.
    std::optional<SessionKey> clientsKey;
    // The latest requested pass, which may still be waiting for the mutex. Invalid when there is
    // none.
    SharedTask<PassOutcome> inFlight;
    // Belongs to the pass that holds the mutex, and is null before the lock is taken and after the
    // pass has ended.
    std::shared_ptr<CancellationToken> token;
    MutexJob mutex;
    std::chrono::milliseconds minute{60000};
    ServiceModeProbe serviceMode;
    // Goes from false to true once and is not set back, so an engine that was shut down cannot be
    // started again.
    bool shutDown = false;
};

namespace {

using State = DesktopArtSyncService::State;

const QString kReason = QStringLiteral("Sync cancelada por el usuario");
const QString kShutDown = QStringLiteral("El motor de sincronización de artículos está detenido");

void info(const QString &message) {
    logPass(ArtSyncProfile::desktop(), LogLevel::info, message);
}
void warning(const QString &message) {
    logPass(ArtSyncProfile::desktop(), LogLevel::warning, message);
}

// Gives up only the cached references: a pass that still holds a client it was given keeps that
// client alive. The key goes too, since it describes the clients.
void dropClients(State &s) {
    s.erp.reset();
    s.platform.reset();
    s.clientsKey.reset();
}

// The probe is tested before it is called because calling an empty std::function throws.
bool inServiceMode(const State &s) {
    return Configuration::useSyncService() && s.serviceMode && s.serviceMode();
}

void logServiceMode() {
    info(QStringLiteral("Modo servicio: el servicio de sincronización instalado ejecuta la sincronización periódica "
                        "de artículos"));
}

QCoro::Task<PassOutcome> performSync(std::shared_ptr<State> s, bool forced, std::shared_ptr<CancellationToken> token) {
    // The pass keeps the stores it began with alive to its end.
    const std::shared_ptr<FirebirdBD> firebird = s->firebird;
    const std::shared_ptr<CorvaneErpBd> sqlite = s->sqlite;
    // Besides the sessionChanged handler, each pass compares the keys itself, so clients built for
    // another session are not reused even if no signal came before it.
    if (s->clientsKey && *s->clientsKey != SessionKey::current())
        dropClients(*s);
    ArtSyncPassEnv env;
    env.profile = &ArtSyncProfile::desktop();
    env.firebirdDB = firebird.get();
    env.sqliteDB = sqlite.get();
    env.firebirdAllowed = true;
    // Called by the pass with the settings rows it has read. The rows count only when a facade is
    // built; a cached one is returned as it is, so changed settings reach the ERP client only
    // after `erp` has been reset by syncNow, a restart or a session change.
    env.erpService = [s](const QList<Configuracion> &rows) {
        if (!s->erp) {
            s->erp = std::make_shared<ApiVelnorService>(UtilsApiService::convertConfiguracionToConfigList(rows), rows);
            s->clientsKey = SessionKey::current();
        }
        return s->erp;
    };
    env.platformService = [s, firebird, sqlite] {
        if (!s->platform) {
            s->platform = std::make_shared<CorvaneApiService>(firebird.get(), sqlite.get());
            s->clientsKey = SessionKey::current();
        }
        return s->platform;
    };
    env.reportMissingStore = &DesktopArtSyncService::showErrorDataBaseInit;
    PassOutcome outcome = co_await ArtSyncPass::run(std::move(env), forced, std::move(token));
    co_return outcome;
}

// Runs one pass under the mutex and turns how it ends into an outcome: a cancellation gives
// "cancelled", another exception is logged and gives "failed". Whoever awaits the pass therefore
// reads the outcome and need not catch what the pass threw.
QCoro::Task<PassOutcome> runSerial(std::shared_ptr<State> s, bool forced) {
    co_await s->mutex.acquire();
    // Made only after the lock is held, so `s->token` cannot be replaced by a pass that is still
    // queued.
    auto token = std::make_shared<CancellationToken>(kReason);
    s->token = token;
    if (s->owner)
        emit s->owner->passStarted();
    std::exception_ptr failure;
    PassOutcome outcome;
    try {
        // shutdown() or the destructor may have run while this pass waited for the mutex, when
        // there was no token of its own to cancel. Cancelling here makes the next line throw, and
        // the pass ends as cancelled before it touches a store.
        if (s->shutDown)
            token->cancel();
        token->throwIfCancelled();
        outcome = co_await performSync(s, forced, token);
    } catch (const CancelledSyncException &e) {
        // A cancelled pass has logged its clean end; the job ends normally.
        warning(QStringLiteral("Sync cancelada (job serial)"));
        outcome = PassOutcome::cancelled(e.reason());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = syncFailureText(failure);
        logPass(ArtSyncProfile::desktop(), LogLevel::error, QStringLiteral("Error en job serial: ") + text);
        outcome = PassOutcome::failed(text);
    }
    // Cleared before the lock is released, so the next holder's token is not wiped by this pass.
    if (s->token == token)
        s->token.reset();
    // Released before passFinished is emitted, so a slot of that signal does not run with the lock
    // held. The release is reached on success, cancellation and failure alike, because the
    // handlers above let nothing through.
    s->mutex.release();
    // Tested again because the engine may have been destroyed while the pass was suspended.
    if (s->owner)
        emit s->owner->passFinished(outcome);
    co_return outcome;
}

// Follows a pass that perhaps nobody awaits, such as one from the timer, logs an exception that
// gets out of it and then clears the handle.
QCoro::Task<> watchPass(std::shared_ptr<State> s) {
    // A copy, since `s->inFlight` can be reassigned while this coroutine is suspended.
    SharedTask<PassOutcome> pass = s->inFlight;
    std::exception_ptr failure;
    try {
        co_await pass;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (isCancellation(failure))
            warning(QStringLiteral("Sync cancelada (silenciada)"));
        else
            logPass(ArtSyncProfile::desktop(), LogLevel::error,
                    QStringLiteral("Error en sync: ") + syncFailureText(failure));
    }
    // A restart may already have put a newer pass in place; that one must stay, or the next
    // request would start a second pass instead of joining it.
    if (s->inFlight.isSameAs(pass))
        s->inFlight = SharedTask<PassOutcome>();
}

// Starts a pass unless one is in flight (a request during a pass joins it); the pass that
// covers the request.
SharedTask<PassOutcome> enqueueSync(const std::shared_ptr<State> &s, bool partial) {
    // Both tests are needed: a finished pass can stay in the handle until watchPass resumes, and a
    // request must not join it. When a request does join, its `partial` value is dropped and the
    // running pass keeps its own.
    if (s->inFlight.isValid() && !s->inFlight.isDone())
        return s->inFlight;
    SharedTask<PassOutcome> pass(runSerial(s, partial));
    s->inFlight = pass;
    // The returned task is dropped on purpose: a QCoro task starts at once and its coroutine goes
    // on without the task object.
    watchPass(s);
    return pass;
}

void stopTimer(State &s) {
    if (s.timer) {
        s.timer->stop();
        s.timer.reset();
    }
}

void armTimer(const std::shared_ptr<State> &s) {
    stopTimer(*s);
    // Read only when the timer is armed, so a changed interval takes effect at the next arming. A
    // stored 0 gives 1 minute, or 60000 ms; a stored 5000 gives 1440 minutes, or 86400000 ms.
    const int minutes = DesktopArtSyncService::clampInterval(Configuration::syncArticulosInterval());
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(s->minute * minutes);
    // State owns the timer and the timer owns this lambda, so a shared pointer here would form a
    // cycle and neither would be freed.
    std::weak_ptr<State> weak = s;
    QObject::connect(timer.get(), &QTimer::timeout, [weak] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || state->shutDown)
            return;
        // Asked at each tick, because service mode can change while the timer is armed. The tick
        // is skipped but the timer keeps running, so passes resume here if service mode ends.
        if (inServiceMode(*state)) {
            logServiceMode();
            return;
        }
        enqueueSync(state, false);
    });
    timer->start();
    s->timer = std::move(timer);
}

// Waits for the pass that is in flight at the time of the call and swallows its exception, so the
// callers that stop or restart can go on in either case.
QCoro::Task<> waitInFlight(std::shared_ptr<State> s, bool logFailure) {
    SharedTask<PassOutcome> pass = s->inFlight;
    if (!pass.isValid())
        co_return;
    bool failed = false;
    try {
        const PassOutcome outcome = co_await pass;
        // Cancelled, failed and skipped passes all count as not completed; the flag only decides
        // whether the line below is logged.
        failed = !outcome.isCompleted();
    } catch (...) {
        failed = true;
    }
    if (failed && logFailure)
        info(QStringLiteral("Sincronización cancelada y limpiada (restart)"));
}

} // namespace

DesktopArtSyncService::DesktopArtSyncService(SyncSession &session, std::shared_ptr<FirebirdBD> firebirdDB,
                                             std::shared_ptr<CorvaneErpBd> sqliteDB, QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<State>()) {
    m_state->owner = this;
    m_state->firebird = std::move(firebirdDB);
    m_state->sqlite = std::move(sqliteDB);
    std::weak_ptr<State> weak = m_state;
    // With `this` as context the connection ends with the engine. A change of session drops the
    // clients but does not cancel the running pass.
    connect(&session, &SyncSession::sessionChanged, this, [weak] {
        if (const std::shared_ptr<State> s = weak.lock())
            dropClients(*s);
    });
}

DesktopArtSyncService::~DesktopArtSyncService() {
    // Set before the cancel so that a pass still queued for the mutex, which has no token yet,
    // cancels itself when its turn comes. A destructor cannot await, so the pass may end later.
    m_state->shutDown = true;
    stopTimer(*m_state);
    if (m_state->token)
        m_state->token->cancel();
}

std::shared_ptr<FirebirdBD> DesktopArtSyncService::firebirdDB() const {
    return m_state->firebird;
}
void DesktopArtSyncService::setFirebirdDB(std::shared_ptr<FirebirdBD> db) {
    m_state->firebird = std::move(db);
}
std::shared_ptr<CorvaneErpBd> DesktopArtSyncService::sqliteDB() const {
    return m_state->sqlite;
}
void DesktopArtSyncService::setSqliteDB(std::shared_ptr<CorvaneErpBd> db) {
    m_state->sqlite = std::move(db);
}
void DesktopArtSyncService::setServiceModeProbe(ServiceModeProbe probe) {
    m_state->serviceMode = std::move(probe);
}

MutexJob &DesktopArtSyncService::mutex() {
    return m_state->mutex;
}

int DesktopArtSyncService::clampInterval(int minutes) {
    return std::clamp(minutes, kMinIntervalMinutes, kMaxIntervalMinutes);
}

bool DesktopArtSyncService::isPeriodicActive() const {
    return m_state->timer && m_state->timer->isActive();
}

std::optional<std::chrono::milliseconds> DesktopArtSyncService::timerInterval() const {
    if (!isPeriodicActive())
        return std::nullopt;
    return m_state->timer->intervalAsDuration();
}

bool DesktopArtSyncService::isPassInFlight() const {
    return m_state->inFlight.isValid() && !m_state->inFlight.isDone();
}

// Can be null while isPassInFlight() is true, namely when the pass is still waiting for the mutex.
std::shared_ptr<CancellationToken> DesktopArtSyncService::currentToken() const {
    return m_state->token;
}

std::shared_ptr<ApiVelnorService> DesktopArtSyncService::cachedErpService() const {
    return m_state->erp;
}

std::shared_ptr<CorvaneApiService> DesktopArtSyncService::cachedPlatformService() const {
    return m_state->platform;
}

void DesktopArtSyncService::setMinuteForTests(std::chrono::milliseconds minute) {
    m_state->minute = minute;
}

void DesktopArtSyncService::showErrorDataBaseInit() {
    logPass(ArtSyncProfile::desktop(), LogLevel::error, QStringLiteral("Base de datos no inicializada"));
}

void DesktopArtSyncService::startPeriodicSync(bool isActivation) {
    if (m_state->shutDown)
        return;
    // Recorded ahead of the service mode check, so the user's choice is kept even when nothing
    // starts here.
    if (isActivation)
        Configuration::setAutoSyncArticulos(true);
    stopTimer(*m_state);
    if (inServiceMode(*m_state)) {
        logServiceMode();
        return;
    }
    // The first pass is requested now and the timer counts from its arming: with an interval of 30
    // the next request comes 30 minutes later, however long this pass takes.
    enqueueSync(m_state, false);
    armTimer(m_state);
}

QCoro::Task<> DesktopArtSyncService::stopPeriodicSync() {
    // A local copy, because the engine may be destroyed while the coroutine is suspended; after
    // the co_await only `s` is used, not `m_state`.
    std::shared_ptr<State> s = m_state;
    Configuration::setAutoSyncArticulos(false);
    stopTimer(*s);
    if (std::shared_ptr<CancellationToken> token = s->token) {
        warning(QStringLiteral("SOLICITANDO CANCELACIÓN DE SYNC EN CURSO..."));
        token->cancel();
    }
    co_await waitInFlight(s, false);
    warning(QStringLiteral("SINCRONIZACION DESKTOP DE ARTICULOS DETENIDO"));
}

QCoro::Task<> DesktopArtSyncService::restartNow() {
    std::shared_ptr<State> s = m_state;
    // The automatic sync counts as enabled when the settings row says "S".
    QList<Configuracion> rows;
    std::unique_ptr<ArtSyncStore> store;
    const std::shared_ptr<FirebirdBD> firebird = s->firebird;
    const std::shared_ptr<CorvaneErpBd> sqlite = s->sqlite;
    // The settings come from Firebird when the sync service is in use and from SQLite otherwise.
    // Without a handle for the chosen store the rows stay empty, which counts as disabled.
    if (Configuration::useSyncService()) {
        if (firebird)
            store = std::make_unique<FirebirdArtSyncStore>(*firebird);
    } else if (sqlite) {
        store = std::make_unique<SqliteArtSyncStore>(*sqlite);
    }
    if (store) {
        try {
            rows = co_await store->getConfiguraciones(Preferences::empresaId(), Preferences::sucursalId());
        } catch (...) {
            rows.clear(); // an unreadable store counts as disabled
        }
    }
    auto row = std::find_if(rows.begin(), rows.end(),
                            [](const Configuracion &c) { return c.nombre == QLatin1String("SYNC_ARTICULOS"); });
    // Only an exact "S" enables; "s", "N" or a missing row does not.
    const bool enabled = row != rows.end() && row->valor == QLatin1String("S");

    if (enabled)
        AppLogger::instance().log(LogLevel::info, QStringLiteral("SYNC AUTOMÁTICA HABILITADA"),
                                  QStringLiteral("DESKTOP_SYNC_ARTICLE"), QStringLiteral("SYNC_ENABLED"));
    info(QStringLiteral("REINICIO DE SINCRONIZACION DE ARTICULOS DE VELNOR SOLICITADO"));
    stopTimer(*s);
    if (std::shared_ptr<CancellationToken> token = s->token) {
        warning(QStringLiteral("CANCELANDO SINCRONIZACION DE ARTICULOS DE VELNOR EN CURSO..."));
        token->cancel();
    }
    co_await waitInFlight(s, true);
    s->inFlight = SharedTask<PassOutcome>();
    // Done after the wait, because until its end the old pass could fill the cache again through
    // its factories. These resets also happen when automatic sync is disabled.
    dropClients(*s);
    Preferences::setLastSyncDate(QString());

    if (!enabled) {
        warning(QStringLiteral("No se lanza sync inmediata"));
        co_return;
    }
    // The waits above give shutdown() a chance to run, so the flag is read here, just before new
    // work would start.
    if (s->shutDown)
        co_return;
    if (inServiceMode(*s)) {
        logServiceMode();
        co_return;
    }
    enqueueSync(s, false);
    armTimer(s);
    info(QStringLiteral("Timer reanudado cada ") +
         QString::number(clampInterval(Configuration::syncArticulosInterval())) + QStringLiteral(" min"));
}

QCoro::Task<PassOutcome> DesktopArtSyncService::syncNow(std::shared_ptr<FirebirdBD> firebirdDB,
                                                        std::shared_ptr<CorvaneErpBd> sqliteDB) {
    std::shared_ptr<State> s = m_state;
    if (s->shutDown)
        co_return PassOutcome::skipped(kShutDown);
    // Stored before the request so that a new pass picks them up. If the request joins a running
    // pass, that pass keeps its own stores and these serve the next one.
    s->firebird = std::move(firebirdDB);
    s->sqlite = std::move(sqliteDB);
    s->erp.reset(); // the next pass builds its facade from the current settings rows
    SharedTask<PassOutcome> pass = enqueueSync(s, true);
    PassOutcome outcome = co_await pass;
    co_return outcome;
}

QCoro::Task<> DesktopArtSyncService::cancelCurrentSync() {
    std::shared_ptr<State> s = m_state;
    std::shared_ptr<CancellationToken> token = s->token;
    if (!token)
        co_return;
    warning(QStringLiteral("CANCELANDO SYNC EN CURSO..."));
    token->cancel();
    co_await waitInFlight(s, false);
}

QCoro::Task<> DesktopArtSyncService::shutdown() {
    std::shared_ptr<State> s = m_state;
    // Set first, so that a timer tick or a syncNow arriving during the wait finds the engine
    // closed. A repeated call finds no timer and no handle and returns at once.
    s->shutDown = true;
    stopTimer(*s);
    if (std::shared_ptr<CancellationToken> token = s->token)
        token->cancel();
    co_await waitInFlight(s, false);
    s->inFlight = SharedTask<PassOutcome>();
}

std::optional<QDateTime> DesktopArtSyncService::getLastSyncDate() {
    const QString text = Preferences::lastSyncDate();
    if (text.isEmpty())
        return std::nullopt;
    // Text that does not parse gives an invalid date, which is reported as none.
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace corvane
