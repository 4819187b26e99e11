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

#include <QTimer>

#include <algorithm>

namespace corvane {

namespace {

const QString kReason = QStringLiteral("Sync cancelada por el usuario");

struct EngineState {
    std::unique_ptr<QTimer> timer;
    FirebirdBD *firebird = nullptr;
    CorvaneErpBd *sqlite = nullptr;
    std::shared_ptr<ApiVelnorService> erp;
    std::shared_ptr<CorvaneApiService> platform;
    SharedTask<> inFlight;
    std::shared_ptr<CancellationToken> token;
    std::chrono::milliseconds minute{60000};
};

// Lives for the whole program (never destroyed, so nothing of it outlives the event loop).
EngineState &state() {
    static EngineState *engine = new EngineState;
    return *engine;
}

void info(const QString &message) {
    logPass(ArtSyncProfile::desktop(), LogLevel::info, message);
}
void warning(const QString &message) {
    logPass(ArtSyncProfile::desktop(), LogLevel::warning, message);
}

} // namespace

FirebirdBD *DesktopArtSyncService::firebirdDB() {
    return state().firebird;
}
void DesktopArtSyncService::setFirebirdDB(FirebirdBD *db) {
    state().firebird = db;
}
CorvaneErpBd *DesktopArtSyncService::sqliteDB() {
    return state().sqlite;
}
void DesktopArtSyncService::setSqliteDB(CorvaneErpBd *db) {
    state().sqlite = db;
}

MutexJob &DesktopArtSyncService::mutex() {
    static MutexJob *lock = new MutexJob;
    return *lock;
}

int DesktopArtSyncService::clampInterval(int minutes) {
    return std::clamp(minutes, kMinIntervalMinutes, kMaxIntervalMinutes);
}

bool DesktopArtSyncService::isPeriodicActive() {
    return state().timer && state().timer->isActive();
}

std::optional<std::chrono::milliseconds> DesktopArtSyncService::timerInterval() {
    if (!isPeriodicActive())
        return std::nullopt;
    return state().timer->intervalAsDuration();
}

bool DesktopArtSyncService::isPassInFlight() {
    return state().inFlight.isValid() && !state().inFlight.isDone();
}

std::shared_ptr<CancellationToken> DesktopArtSyncService::currentToken() {
    return state().token;
}

std::shared_ptr<ApiVelnorService> DesktopArtSyncService::cachedErpService() {
    return state().erp;
}

std::shared_ptr<CorvaneApiService> DesktopArtSyncService::cachedPlatformService() {
    return state().platform;
}

void DesktopArtSyncService::setMinuteForTests(std::chrono::milliseconds minute) {
    state().minute = minute;
}

void DesktopArtSyncService::showErrorDataBaseInit() {
    logPass(ArtSyncProfile::desktop(), LogLevel::error, QStringLiteral("Base de datos no inicializada"));
}

void DesktopArtSyncService::stopTimer() {
    if (state().timer) {
        state().timer->stop();
        state().timer.reset();
    }
}

void DesktopArtSyncService::armTimer() {
    stopTimer();
    const int minutes = clampInterval(Configuration::syncArticulosInterval());
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(state().minute * minutes);
    QObject::connect(timer.get(), &QTimer::timeout, [] { enqueueSync(false); });
    timer->start();
    state().timer = std::move(timer);
}

void DesktopArtSyncService::enqueueSync(bool partial) {
    EngineState &engine = state();
    if (engine.inFlight.isValid() && !engine.inFlight.isDone())
        return; // joins the pass in flight
    engine.inFlight = SharedTask<>(runSerial(partial));
    watchPass();
}

QCoro::Task<> DesktopArtSyncService::watchPass() {
    SharedTask<> pass = state().inFlight;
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
    if (state().inFlight.isSameAs(pass))
        state().inFlight = SharedTask<>();
}

QCoro::Task<> DesktopArtSyncService::runSerial(bool forced) {
    co_await mutex().acquire();
    auto token = std::make_shared<CancellationToken>(kReason);
    state().token = token;
    std::exception_ptr failure;
    try {
        co_await performSync(forced, token);
    } catch (const CancelledSyncException &) {
        // A cancelled pass has logged its clean end; the job ends normally.
        warning(QStringLiteral("Sync cancelada (job serial)"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logPass(ArtSyncProfile::desktop(), LogLevel::error,
                QStringLiteral("Error en job serial: ") + syncFailureText(failure));
    if (state().token == token)
        state().token.reset();
    mutex().release();
}

QCoro::Task<> DesktopArtSyncService::performSync(bool forced, std::shared_ptr<CancellationToken> token) {
    ArtSyncPassEnv env;
    env.profile = &ArtSyncProfile::desktop();
    env.firebirdDB = state().firebird;
    env.sqliteDB = state().sqlite;
    env.firebirdAllowed = true;
    env.erpService = [](const QList<Configuracion> &rows) {
        if (!state().erp)
            state().erp =
                std::make_shared<ApiVelnorService>(UtilsApiService::convertConfiguracionToConfigList(rows), rows);
        return state().erp;
    };
    env.platformService = [] {
        if (!state().platform)
            state().platform = std::make_shared<CorvaneApiService>(state().firebird, state().sqlite);
        return state().platform;
    };
    env.reportMissingStore = &DesktopArtSyncService::showErrorDataBaseInit;
    co_await ArtSyncPass::run(std::move(env), forced, std::move(token));
}

QCoro::Task<> DesktopArtSyncService::waitInFlight(bool logFailure) {
    SharedTask<> pass = state().inFlight;
    if (!pass.isValid())
        co_return;
    bool failed = false;
    try {
        co_await pass;
    } catch (...) {
        failed = true;
    }
    if (failed && logFailure)
        info(QStringLiteral("Sincronización cancelada y limpiada (restart)"));
}

void DesktopArtSyncService::startPeriodicSync(bool isActivation) {
    if (isActivation)
        Configuration::setAutoSyncArticulos(true);
    stopTimer();
    enqueueSync(false);
    armTimer();
}

QCoro::Task<> DesktopArtSyncService::stopPeriodicSync() {
    Configuration::setAutoSyncArticulos(false);
    stopTimer();
    if (std::shared_ptr<CancellationToken> token = state().token) {
        warning(QStringLiteral("SOLICITANDO CANCELACIÓN DE SYNC EN CURSO..."));
        token->cancel();
    }
    co_await waitInFlight(false);
    warning(QStringLiteral("SINCRONIZACION DESKTOP DE ARTICULOS DETENIDO"));
}

QCoro::Task<> DesktopArtSyncService::restartNow() {
    // The automatic sync counts as enabled when the settings row says "S".
    QList<Configuracion> rows;
    std::unique_ptr<ArtSyncStore> store;
    if (Configuration::useSyncService()) {
        if (state().firebird)
            store = std::make_unique<FirebirdArtSyncStore>(*state().firebird);
    } else if (state().sqlite) {
        store = std::make_unique<SqliteArtSyncStore>(*state().sqlite);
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
    const bool enabled = row != rows.end() && row->valor == QLatin1String("S");

    if (enabled)
        AppLogger::instance().log(LogLevel::info, QStringLiteral("SYNC AUTOMÁTICA HABILITADA"),
                                  QStringLiteral("DESKTOP_SYNC_ARTICLE"), QStringLiteral("SYNC_ENABLED"));
    info(QStringLiteral("REINICIO DE SINCRONIZACION DE ARTICULOS DE VELNOR SOLICITADO"));
    stopTimer();
    if (std::shared_ptr<CancellationToken> token = state().token) {
        warning(QStringLiteral("CANCELANDO SINCRONIZACION DE ARTICULOS DE VELNOR EN CURSO..."));
        token->cancel();
    }
    co_await waitInFlight(true);
    state().inFlight = SharedTask<>();
    state().erp.reset();
    state().platform.reset();
    Preferences::setLastSyncDate(QString());

    if (!enabled) {
        warning(QStringLiteral("No se lanza sync inmediata"));
        co_return;
    }
    enqueueSync(false);
    armTimer();
    info(QStringLiteral("Timer reanudado cada ") +
         QString::number(clampInterval(Configuration::syncArticulosInterval())) + QStringLiteral(" min"));
}

QCoro::Task<> DesktopArtSyncService::syncNow(FirebirdBD *firebirdDB, CorvaneErpBd *sqliteDB) {
    state().firebird = firebirdDB;
    state().sqlite = sqliteDB;
    state().erp.reset(); // the next pass builds its facade from the current settings rows
    enqueueSync(true);
    SharedTask<> pass = state().inFlight;
    if (!pass.isValid())
        co_return;
    try {
        co_await pass;
    } catch (...) {
        // the pass has logged its end
    }
}

QCoro::Task<> DesktopArtSyncService::cancelCurrentSync() {
    std::shared_ptr<CancellationToken> token = state().token;
    if (!token)
        co_return;
    warning(QStringLiteral("CANCELANDO SYNC EN CURSO..."));
    token->cancel();
    co_await waitInFlight(false);
}

std::optional<QDateTime> DesktopArtSyncService::getLastSyncDate() {
    const QString text = Preferences::lastSyncDate();
    if (text.isEmpty())
        return std::nullopt;
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QCoro::Task<> DesktopArtSyncService::resetForTests() {
    stopTimer();
    if (std::shared_ptr<CancellationToken> token = state().token)
        token->cancel();
    co_await waitInFlight(false);
    EngineState &engine = state();
    engine.inFlight = SharedTask<>();
    engine.erp.reset();
    engine.platform.reset();
    engine.token.reset();
    engine.firebird = nullptr;
    engine.sqlite = nullptr;
    engine.minute = std::chrono::milliseconds(60000);
}

} // namespace corvane
