/*
 * Runs the sales synchronization: a pass fetches sales for a date range, stores them locally,
 * pushes them to the platform and counts the held ones. Timer ticks, the first automatic pass and
 * manual requests all go through startPass, which refuses or marks the engine busy and starts one
 * shared task. A single-folio sync uses the same busy flag, so it excludes passes and they exclude
 * it. Passes hold the shared State and a kit of handles, so they can finish after the service
 * object is gone. Cancelling and shutting down cancel the token, then await the shared task.
 */
#include "sync/sales/desktop_ventas_sync_service.h"

#include "sync/job/cancelled_sync_exception.h"
#include "sync/job/shared_task.h"
#include "sync/job/start_detached.h"
#include "sync/sales/firebird_sales_store.h"
#include "sync/sales/folio_sync.h"
#include "sync/sales/received_sales.h"
#include "sync/sales/sales_failure.h"
#include "sync/sales/sales_window.h"
#include "sync/sales/sqlite_sales_store.h"
#include "sync/sales/ventas_push_service.h"
#include "sync/session/sync_session.h"

#include "core/async/clock.h"
#include "core/json/date_time_text.h"
#include "core/log/app_logger.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "core/settings/utils.h"
#include "core/settings/utils_api_service.h"
#include "platform/corvane_api_service.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace corvane {

// What passes need of the engine; they hold it, never the engine.
struct DesktopVentasSyncService::State {
    // Turns null when the service is destroyed, so a pass must test it before emitting a signal.
    QPointer<DesktopVentasSyncService> owner;
    std::shared_ptr<FirebirdBD> firebirdDB;
    std::shared_ptr<CorvaneErpBd> sqliteDB;
    std::unique_ptr<QTimer> timer;
    // Taken by startPass and syncFolio. Both test and set it with no co_await in between, so two
    // callers on the same thread can't both get through.
    bool busy = false;
    bool shutDown = false;
    std::shared_ptr<CorvaneApiService> apiService;
    // The session apiService was built for; apiOf rebuilds the service when this differs from the
    // current one.
    std::optional<SessionKey> apiKey;
    // The token of the pass in flight, empty when none runs.
    std::shared_ptr<CancellationToken> token;
    // Stays valid after the pass ends, so a later wait on it completes at once.
    SharedTask<VentasSyncResult> running;
    StoreFactory storeFactory;
    ServiceModeProbe serviceMode;
    // The length of one interval minute, which tests can shorten.
    std::chrono::milliseconds minute{60000};
};

namespace {

using State = DesktopVentasSyncService::State;
using namespace std::chrono_literals;

const QString kCancelled = QStringLiteral("Sincronización de ventas cancelada");
const QString kShutDown = QStringLiteral("El motor de sincronización de ventas está detenido");

void info(const QString &message) {
    logInfo(message, DesktopVentasSyncService::kTitle, DesktopVentasSyncService::kKey);
}
void warning(const QString &message) {
    logWarning(message, DesktopVentasSyncService::kTitle, DesktopVentasSyncService::kKey);
}
void error(const QString &message, const QString &exception = {}) {
    logError(message, DesktopVentasSyncService::kTitle, DesktopVentasSyncService::kKey, exception);
}

// The store of a mode over the handle given, or null when there is none.
std::shared_ptr<SalesStore> storeOver(const State &s, bool firebird, const std::shared_ptr<FirebirdBD> &fb,
                                      const std::shared_ptr<CorvaneErpBd> &sqlite) {
    // Tested before the factory, so an injected factory is also skipped when the mode's handle is
    // missing.
    if (firebird ? !fb : !sqlite)
        return nullptr;
    if (s.storeFactory)
        return s.storeFactory(firebird);
    // The store is given the database itself, not the shared_ptr, so whoever keeps the store must
    // keep the handle too. PassKit holds both for this reason.
    if (firebird)
        return std::make_shared<FirebirdSalesStore>(*fb);
    return std::make_shared<SqliteSalesStore>(*sqlite);
}

// The session's platform service, made anew after a change of session.
std::shared_ptr<CorvaneApiService> apiOf(State &s) {
    const SessionKey now = SessionKey::current();
    // Compared on each request, so a changed session gets a new service even if no signal came. A
    // running pass keeps the old one through its kit.
    if (!s.apiService || !s.apiKey || *s.apiKey != now) {
        s.apiService = std::make_shared<CorvaneApiService>();
        s.apiKey = now;
    }
    return s.apiService;
}

bool inServiceMode(const State &s) {
    // The setting alone picks the Firebird store. Periodic work is left to the installed service
    // only if a probe is set and also answers true.
    return Configuration::useSyncService() && s.serviceMode && s.serviceMode();
}

void logServiceMode() {
    info(QStringLiteral("Modo servicio: el servicio de sincronización instalado ejecuta la sincronización periódica "
                        "de ventas"));
}

// For a pass that never began. Its kind is skipped, which lets callers tell it from one that ran
// and failed.
VentasSyncResult refused(const QString &text) {
    return VentasSyncResult{text, false, 0, 0, PassOutcomeKind::skipped};
}
VentasSyncResult failed(const QString &text) {
    return VentasSyncResult{text, false, 0, 0, PassOutcomeKind::failed};
}

int clampedInterval() {
    // A configured value outside the limits is pulled to the nearer one for the timer; the stored
    // setting is not changed.
    return std::clamp(Configuration::syncVentasInterval(), DesktopVentasSyncService::kMinIntervalMinutes,
                      DesktopVentasSyncService::kMaxIntervalMinutes);
}

// Stamps "ULTIMA_SINCRONIZACION_VENTAS" with the current time (one row per company and branch).
QCoro::Task<void> stampLastSync(std::shared_ptr<SalesStore> store, qint64 empresaId, qint64 sucursalId) {
    const QList<Configuracion> rows = co_await store->settingsRows(empresaId, sucursalId);
    Configuracion row;
    bool exists = false;
    for (const Configuracion &r : rows) {
        if (r.nombre == DesktopVentasSyncService::kStampRow) {
            // Starting from the stored row keeps its other fields, since the save below writes the
            // whole row with only valor changed.
            row = r;
            exists = true;
            break;
        }
    }
    // No row of that name yet: the blank one gets its company, branch and name here, and exists
    // stays false to tell the store that it is new.
    if (!exists) {
        row.empresaApiId = empresaId;
        row.sucursalApiId = sucursalId;
        row.nombre = DesktopVentasSyncService::kStampRow;
    }
    row.valor = DateTimeText::write(Clock::nowLocal());
    co_await store->saveSettingRow(row, exists);
}

// The pass's stores and client, fixed when it starts and kept alive to its end.
struct PassKit {
    bool firebird = false;
    std::shared_ptr<FirebirdBD> firebirdDB;
    std::shared_ptr<CorvaneErpBd> sqliteDB;
    std::shared_ptr<SalesStore> store; // of the mode
    std::shared_ptr<CorvaneApiService> api;
};

// Takes handles and mode together, so a later change of database or setting doesn't reach a pass
// midway. The api is left empty and callers that talk to the platform must fill it in.
PassKit kitOf(State &s) {
    PassKit kit;
    kit.firebird = Configuration::useSyncService();
    kit.firebirdDB = s.firebirdDB;
    kit.sqliteDB = s.sqliteDB;
    kit.store = storeOver(s, kit.firebird, kit.firebirdDB, kit.sqliteDB);
    return kit;
}

QCoro::Task<VentasPushTotals> pushSales(PassKit kit, std::vector<Venta> ventas, qint64 empresaId, qint64 sucursalId,
                                        std::shared_ptr<CancellationToken> token) {
    const QList<Configuracion> rows = co_await kit.store->settingsRows(empresaId, sucursalId);
    const QList<Config> configs = Utils::seedCompat(UtilsApiService::convertConfiguracionToConfigList(rows));
    // The store the pass picked when it started, whatever the mode is by now.
    VentasPushService push(kit.store, *kit.api, configs);
    push.setCancellationToken(std::move(token));
    const VentasPushTotals totals = co_await push.enviarVentasPendientes(std::move(ventas), false);
    co_return totals;
}

// The sales the store's journal holds; a failed read is logged and counts none.
QCoro::Task<int> countHeld(std::shared_ptr<SalesStore> store) {
    std::optional<QString> failure;
    int count = 0;
    try {
        HeldSales held(std::move(store));
        const std::vector<HeldSale> list = co_await held.list();
        count = int(list.size());
    } catch (...) {
        // Catches everything, so a journal that can't be read doesn't turn a pass that stored and
        // pushed its sales into a failed one.
        failure = salesFailureText(std::current_exception());
    }
    if (failure)
        error(QStringLiteral("⚠️ No se pudieron contar las ventas retenidas: ") + *failure, *failure);
    else if (count > 0)
        warning(QStringLiteral("⚠️ Ventas retenidas hasta revisarlas en Velnor: %1").arg(count));
    co_return count;
}

// The body of a pass, once it may run.
QCoro::Task<VentasSyncResult> runPass(PassKit kit, bool force, bool isFirstSync,
                                      std::shared_ptr<CancellationToken> token) {
    const QDateTime started = Clock::nowLocal();
    // Force wins over isFirstSync: with both set, the log says FORZADA.
    const QString label = force         ? QStringLiteral("FORZADA")
                          : isFirstSync ? QStringLiteral("1RA AUTO")
                                        : QStringLiteral("AUTO");
    info(QStringLiteral("🔄 VENTAS ") + label + QStringLiteral(" [") + started.toString(QStringLiteral("HH:mm:ss")) +
         QStringLiteral("]"));

    // Carries an unexpected exception out of the handler, so its text is built and logged once
    // after the try block.
    std::exception_ptr failure;
    VentasSyncResult result;
    try {
        const QDateTime now = Clock::nowLocal();
        const std::optional<QDateTime> initial = Configuration::fechaSincronizacionInicial();
        // Without a configured first date the range begins 30 days back. The LL matters: 30 days
        // are 2,592,000,000 ms, more than a 32-bit int holds. At noon on 31 March the range runs
        // from noon on 1 March to noon on 1 April, barring a clock change.
        const QDateTime start = initial ? *initial : now.addMSecs(-30LL * 24 * 60 * 60 * 1000);
        const QDateTime end = now.addMSecs(24LL * 60 * 60 * 1000);
        info(QStringLiteral("📅 Rango: ") + start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" → ") +
             end.toString(QStringLiteral("yyyy-MM-dd")));
        const std::vector<SalesChunk> chunks = salesChunks(start, end);

        ReceivedSales received = co_await fetchReceivedSales(*kit.api, chunks, DesktopVentasSyncService::kTitle,
                                                             DesktopVentasSyncService::kKey);
        // A cancel that arrived during the download takes effect here, before anything is written
        // to the store.
        token->throwIfCancelled();
        std::vector<Venta> ventas = std::move(received.ventas);
        const QString lastError = received.lastError;
        const bool chunkFailed = received.chunkFailed;

        if (ventas.empty()) {
            info(QStringLiteral("ℹ️ Sin ventas nuevas"));
            // An empty list after a failed chunk doesn't prove that there were no sales, so it
            // counts as a failure and not as a completed pass.
            if (chunkFailed)
                co_return failed(QStringLiteral("Error al obtener ventas: ") + lastError);
            co_return VentasSyncResult{std::nullopt, true, 0, 0, PassOutcomeKind::completed};
        }

        // Read once, so the store, the push and the stamp use the same company and branch even if
        // the preferences change during an await.
        const qint64 empresaId = Preferences::empresaId();
        const qint64 sucursalId = Preferences::sucursalId();
        const int count = int(ventas.size());
        info(QStringLiteral("💾 Sincronizando %1 ventas...").arg(ventas.size()));
        // Storing comes before the push, so a push that fails still leaves the fetched sales in
        // the local store.
        co_await kit.store->upsertVentas(ventas, empresaId, sucursalId);
        token->throwIfCancelled();

        // Holds a push failure so that the held count and the stamp still run; the pass is judged
        // on it further down.
        std::optional<QString> pushError;
        try {
            // The push takes the list: only its size is needed from here on.
            const VentasPushTotals totals = co_await pushSales(kit, std::move(ventas), empresaId, sucursalId, token);
            info(QStringLiteral("📤 Velnor: %1 ventas enviadas correctamente, %2 con error")
                     .arg(totals.processed)
                     .arg(totals.errors));
        } catch (const CancelledSyncException &) {
            // Passed on to the outer handler, which reports the pass as cancelled; the catch-all
            // below would record it as a push error.
            throw;
        } catch (...) {
            pushError = salesFailureText(std::current_exception());
        }
        if (pushError)
            error(QStringLiteral("⚠️ Error al enviar ventas a Velnor: ") + *pushError, *pushError);
        const int held = co_await countHeld(kit.store);

        // Only unforced passes are stamped, and a failed push doesn't prevent it.
        if (!force) {
            try {
                co_await stampLastSync(kit.store, empresaId, sucursalId);
            } catch (...) {
                // The stamp is informative only.
            }
        }

        const qint64 seconds = started.secsTo(Clock::nowLocal());
        if (pushError) {
            // The sales were fetched and stored but none could be pushed: not a completed pass.
            warning(QStringLiteral("⚠️ Sincronización terminada con errores en %1s").arg(seconds));
            co_return failed(QStringLiteral("Error al enviar ventas a Velnor: ") + *pushError);
        }
        info(QStringLiteral("✅ Sincronización completada en %1s").arg(seconds));
        result = VentasSyncResult{std::nullopt, true, count, held, PassOutcomeKind::completed};
    } catch (const CancelledSyncException &) {
        warning(QStringLiteral("⏹️ Sincronización de ventas cancelada"));
        // The counts are zero even if sales were already stored before the cancel.
        co_return VentasSyncResult{kCancelled, false, 0, 0, PassOutcomeKind::cancelled};
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = salesFailureText(failure);
        error(QStringLiteral("❌ Error durante la sincronización: ") + text, text);
        co_return failed(text);
    }
    co_return result;
}

// A running pass: clears the busy state and tells the screens on every way out.
QCoro::Task<VentasSyncResult> guardedPass(std::shared_ptr<State> s, PassKit kit, bool force, bool isFirstSync,
                                          std::shared_ptr<CancellationToken> token) {
    // The coroutine starts as soon as it is called, so a directly connected slot runs inside
    // startPass. That is why busy and token are set before this call.
    if (s->owner)
        emit s->owner->passStarted();
    // runPass turns failures of its main steps into results, so the clean-up below follows them
    // without a try of its own.
    VentasSyncResult result = co_await runPass(std::move(kit), force, isFirstSync, token);
    // Cleared before passFinished goes out, so a slot that starts another pass from that signal is
    // not refused as busy.
    s->busy = false;
    // Clears only this pass's own token, never one that another pass has put there.
    if (s->token == token)
        s->token.reset();
    if (s->owner)
        emit s->owner->passFinished(result.outcome());
    co_return result;
}

// The single entry for passes. A refusal returns before busy, token or running are touched, so it
// can't disturb the pass in flight. Service mode isn't tested here, so a manual pass runs in that
// mode too.
QCoro::Task<VentasSyncResult> startPass(std::shared_ptr<State> s, bool force, bool isFirstSync) {
    if (s->shutDown)
        co_return refused(kShutDown);
    if (s->busy) {
        warning(DesktopVentasSyncService::kBusy);
        co_return refused(DesktopVentasSyncService::kBusy);
    }
    if (Preferences::userId() == 0)
        co_return refused(QStringLiteral("Usuario no autenticado"));
    PassKit kit = kitOf(*s);
    if (!kit.store)
        co_return refused(QStringLiteral("Base de datos no inicializada"));
    kit.api = apiOf(*s);

    s->busy = true;
    auto token = std::make_shared<CancellationToken>(kCancelled);
    s->token = token;
    s->running = SharedTask<VentasSyncResult>(guardedPass(s, std::move(kit), force, isFirstSync, token));
    // A handle of its own, since shutdown empties s->running and a later pass replaces it while
    // this caller may still be waiting.
    SharedTask<VentasSyncResult> running = s->running;
    VentasSyncResult result = co_await running;
    co_return result;
}

QCoro::Task<> waitRunning(std::shared_ptr<State> s) {
    SharedTask<VentasSyncResult> running = s->running;
    // Not valid before the first pass and after shutdown; then there is nothing to wait for.
    if (!running.isValid())
        co_return;
    co_await running;
}

// Takes a weak pointer because the State owns the timer; a strong one in its callback would keep
// both alive for ever.
void onTick(std::weak_ptr<State> weak) {
    const std::shared_ptr<State> s = weak.lock();
    if (!s || s->shutDown)
        return;
    // Asked again at each tick. The timer keeps going, so passes resume here once the probe stops
    // answering true.
    if (inServiceMode(*s)) {
        logServiceMode();
        return;
    }
    // The coroutine holds the State to its end. A tick during a running pass is refused with a
    // warning, not queued.
    startDetached(startPass(s, false, false), DesktopVentasSyncService::kTitle, DesktopVentasSyncService::kKey);
}

} // namespace

DesktopVentasSyncService::DesktopVentasSyncService(SyncSession &session, std::shared_ptr<FirebirdBD> firebirdDB,
                                                   std::shared_ptr<CorvaneErpBd> sqliteDB, QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<State>()) {
    m_state->owner = this;
    m_state->firebirdDB = std::move(firebirdDB);
    m_state->sqliteDB = std::move(sqliteDB);
    std::weak_ptr<State> weak = m_state;
    // With this as context the connection ends with the service. The next apiOf call then builds a
    // new platform service.
    connect(&session, &SyncSession::sessionChanged, this, [weak] {
        if (const std::shared_ptr<State> s = weak.lock()) {
            s->apiService.reset();
            s->apiKey.reset();
        }
    });
}

// A destructor can't await, so it only cancels. A running pass ends on its own share of the State
// and finds owner null when it would emit passFinished. Await shutdown first if the end of the
// pass matters.
DesktopVentasSyncService::~DesktopVentasSyncService() {
    m_state->shutDown = true;
    m_state->timer.reset();
    if (m_state->token)
        m_state->token->cancel();
}

// Applies from the next kit on; a running pass keeps the handle it started with.
void DesktopVentasSyncService::setFirebirdDB(std::shared_ptr<FirebirdBD> db) {
    m_state->firebirdDB = std::move(db);
}
void DesktopVentasSyncService::setSqliteDB(std::shared_ptr<CorvaneErpBd> db) {
    m_state->sqliteDB = std::move(db);
}
std::shared_ptr<FirebirdBD> DesktopVentasSyncService::firebirdDB() const {
    return m_state->firebirdDB;
}
std::shared_ptr<CorvaneErpBd> DesktopVentasSyncService::sqliteDB() const {
    return m_state->sqliteDB;
}
void DesktopVentasSyncService::setServiceModeProbe(ServiceModeProbe probe) {
    m_state->serviceMode = std::move(probe);
}
void DesktopVentasSyncService::setStoreFactoryForTests(StoreFactory factory) {
    m_state->storeFactory = std::move(factory);
}
// Set this before startPeriodicSync: the timer's interval is computed there, while
// periodicIntervalMinutes divides by the current value.
void DesktopVentasSyncService::setMinuteForTests(std::chrono::milliseconds minute) {
    m_state->minute = minute;
}

QCoro::Task<std::vector<HeldSale>> DesktopVentasSyncService::heldSales() {
    // The kit keeps the store handles alive while the list waits for the push lock.
    const PassKit kit = kitOf(*m_state);
    HeldSales held(kit.store);
    std::vector<HeldSale> list = co_await held.list();
    co_return list;
}

// Doesn't look at the busy flag, so a release can be asked for while a pass runs.
QCoro::Task<void> DesktopVentasSyncService::releaseHeldSale(qint64 corvaneId, QString reason) {
    const PassKit kit = kitOf(*m_state);
    HeldSales held(kit.store);
    co_await held.release(corvaneId, std::move(reason));
}

std::shared_ptr<CorvaneApiService> DesktopVentasSyncService::apiService() {
    return apiOf(*m_state);
}

void DesktopVentasSyncService::showErrorDataBaseInit() {
    logError(QStringLiteral("Base de datos no inicializada"), QStringLiteral("DesktopSyncService"), kKey);
}

void DesktopVentasSyncService::startPeriodicSync() {
    State &s = *m_state;
    if (s.shutDown)
        return;
    const bool firebird = Configuration::useSyncService();
    // Tests the handle of the configured mode only. When it is missing, a timer from an earlier
    // call is left as it was.
    if (firebird ? !s.firebirdDB : !s.sqliteDB) {
        showErrorDataBaseInit();
        return;
    }
    // Calling this again is how a changed interval takes effect: the old timer is stopped here and
    // restarted below with the new value.
    if (s.timer)
        s.timer->stop();
    if (inServiceMode(s)) {
        // Drops a timer from before the switch to service mode, so no tick runs and
        // isPeriodicActive answers false.
        s.timer.reset();
        logServiceMode();
        return;
    }
    const int minutes = clampedInterval();
    info(QStringLiteral("🚀 Sync VENTAS automática activada (intervalo: %1 min)").arg(minutes));
    // The first pass starts now instead of one interval later. If it is refused, for instance
    // because another pass runs, the timer is still armed.
    startDetached(startPass(m_state, false, true), kTitle, kKey);
    if (!s.timer) {
        s.timer = std::make_unique<QTimer>();
        std::weak_ptr<State> weak = m_state;
        // No context object is given; the connection lasts as long as the timer, which the State
        // owns.
        QObject::connect(s.timer.get(), &QTimer::timeout, [weak] { onTick(weak); });
    }
    // With 15 minutes and the default minute of 60000 ms the interval is 900000 ms.
    s.timer->setInterval(s.minute * minutes);
    s.timer->start();
}

// Ends the ticks only. A pass already running goes on to its end; cancelCurrentSync is the call
// that stops it.
void DesktopVentasSyncService::stopPeriodicSync() {
    State &s = *m_state;
    if (s.timer) {
        s.timer->stop();
        s.timer.reset();
    }
    info(QStringLiteral("⏸️ Sync VENTAS automática detenida"));
}

bool DesktopVentasSyncService::isPeriodicActive() const {
    return m_state->timer && m_state->timer->isActive();
}

int DesktopVentasSyncService::periodicIntervalMinutes() const {
    const State &s = *m_state;
    if (!s.timer || !s.timer->isActive())
        return 0;
    // Undoes the product made in startPeriodicSync: 900000 ms / 60000 ms gives 15.
    return int(s.timer->intervalAsDuration() / s.minute);
}

bool DesktopVentasSyncService::isRunning() const {
    // Also true during syncFolio, which emits neither passStarted nor passFinished itself.
    return m_state->busy;
}

QCoro::Task<VentasSyncResult> DesktopVentasSyncService::syncNow() {
    VentasSyncResult result = co_await startPass(m_state, true, false);
    co_return result;
}

QCoro::Task<VentasSyncResult> DesktopVentasSyncService::performSync(bool force, bool isFirstSync) {
    VentasSyncResult result = co_await startPass(m_state, force, isFirstSync);
    co_return result;
}

// Completes once the pass has ended, not when the cancel is requested. The local s keeps the State
// alive if the service goes away during the wait.
QCoro::Task<> DesktopVentasSyncService::cancelCurrentSync() {
    std::shared_ptr<State> s = m_state;
    if (s->token) {
        warning(QStringLiteral("Cancelando la sincronización de ventas en curso..."));
        s->token->cancel();
    }
    co_await waitRunning(s);
}

QCoro::Task<> DesktopVentasSyncService::shutdown() {
    std::shared_ptr<State> s = m_state;
    // Set before the wait, so no tick or manual request can start a new pass while the last one
    // winds down.
    s->shutDown = true;
    s->timer.reset();
    if (s->token)
        s->token->cancel();
    co_await waitRunning(s);
    // Lets go of the last pass and its stored result; waits after this return at once.
    s->running = SharedTask<VentasSyncResult>();
}

QCoro::Task<FolioSyncOutcome> DesktopVentasSyncService::syncFolio(QString folio) {
    std::shared_ptr<State> s = m_state;
    // Blanks around the folio are ignored: "  A12 " is looked up as "A12", and a text of blanks
    // alone is skipped.
    const QString wanted = folio.trimmed();
    if (wanted.isEmpty())
        co_return FolioSyncOutcome{FolioSyncKind::skipped, QStringLiteral("Por favor ingresa un folio"), {}};
    if (s->shutDown)
        co_return FolioSyncOutcome{FolioSyncKind::skipped, kShutDown, {}};
    // The same refusals as in startPass, told as a skipped folio outcome. There is no await before
    // busy is set, so a pass can't slip in between.
    if (s->busy)
        co_return FolioSyncOutcome{FolioSyncKind::skipped, kBusy, {}};
    if (Preferences::userId() == 0)
        co_return FolioSyncOutcome{FolioSyncKind::skipped, QStringLiteral("Usuario no autenticado"), {}};
    PassKit kit = kitOf(*s);
    if (!kit.store)
        co_return FolioSyncOutcome{FolioSyncKind::skipped, QStringLiteral("Base de datos no inicializada"), {}};
    kit.api = apiOf(*s);

    s->busy = true;
    // Gets the raw handles as well as the store, all from one kit, so the lookup works on the same
    // database and mode throughout.
    FolioSync sync;
    sync.firebird = kit.firebird;
    sync.firebirdDB = kit.firebirdDB;
    sync.sqliteDB = kit.sqliteDB;
    sync.store = kit.store;
    sync.api = kit.api;
    FolioSyncOutcome outcome = co_await runFolioSync(std::move(sync), wanted);
    s->busy = false;
    co_return outcome;
}

} // namespace corvane
