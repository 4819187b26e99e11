#include "sync/sales/desktop_ventas_sync_service.h"

#include "sync/job/start_detached.h"
#include "sync/sales/firebird_sales_store.h"
#include "sync/sales/received_sales.h"
#include "sync/sales/sales_failure.h"
#include "sync/sales/sales_window.h"
#include "sync/sales/sqlite_sales_store.h"
#include "sync/sales/ventas_push_service.h"

#include "core/async/clock.h"
#include "core/json/date_time_text.h"
#include "core/log/app_logger.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "core/settings/utils.h"
#include "core/settings/utils_api_service.h"
#include "platform/corvane_api_service.h"

#include <QTimer>

#include <algorithm>

namespace corvane {

namespace {

using namespace std::chrono_literals;

struct EngineState {
    FirebirdBD *firebirdDB = nullptr;
    CorvaneErpBd *sqliteDB = nullptr;
    std::unique_ptr<QTimer> timer;
    bool busy = false;
    std::unique_ptr<CorvaneApiService> apiService;
    std::shared_ptr<SalesStore> sqliteStoreOverride;
    std::shared_ptr<SalesStore> firebirdStoreOverride;
};

EngineState &state() {
    static EngineState s;
    return s;
}

void info(const QString &message) {
    logInfo(message, DesktopVentasSyncService::kTitle, DesktopVentasSyncService::kKey);
}
void warning(const QString &message) {
    logWarning(message, DesktopVentasSyncService::kTitle, DesktopVentasSyncService::kKey);
}
void error(const QString &message, const QString &exception = {}) {
    logError(message, DesktopVentasSyncService::kTitle, DesktopVentasSyncService::kKey, exception);
}

// The store of the mode, or null when its handle is not set.
std::shared_ptr<SalesStore> storeOfMode(bool firebird) {
    EngineState &s = state();
    if (firebird) {
        if (!s.firebirdDB)
            return nullptr;
        return s.firebirdStoreOverride ? s.firebirdStoreOverride : std::make_shared<FirebirdSalesStore>(*s.firebirdDB);
    }
    if (!s.sqliteDB)
        return nullptr;
    return s.sqliteStoreOverride ? s.sqliteStoreOverride : std::make_shared<SqliteSalesStore>(*s.sqliteDB);
}

// Clears the busy flag on every way out of a pass.
struct BusyFlag {
    BusyFlag() { state().busy = true; }
    ~BusyFlag() { state().busy = false; }
    BusyFlag(const BusyFlag &) = delete;
    BusyFlag &operator=(const BusyFlag &) = delete;
};

VentasSyncResult failed(const QString &text) {
    return VentasSyncResult{text, false, 0};
}

int clampedInterval() {
    return std::clamp(Configuration::syncVentasInterval(), DesktopVentasSyncService::kMinIntervalMinutes,
                      DesktopVentasSyncService::kMaxIntervalMinutes);
}

void onTick() {
    startDetached(DesktopVentasSyncService::performSync(false), DesktopVentasSyncService::kTitle,
                  DesktopVentasSyncService::kKey);
}

// Stamps "ULTIMA_SINCRONIZACION_VENTAS" with the current time (one row per company and branch).
QCoro::Task<void> stampLastSync(std::shared_ptr<SalesStore> store, qint64 empresaId, qint64 sucursalId) {
    const QList<Configuracion> rows = co_await store->settingsRows(empresaId, sucursalId);
    Configuracion row;
    bool exists = false;
    for (const Configuracion &r : rows) {
        if (r.nombre == DesktopVentasSyncService::kStampRow) {
            row = r;
            exists = true;
            break;
        }
    }
    if (!exists) {
        row.empresaApiId = empresaId;
        row.sucursalApiId = sucursalId;
        row.nombre = DesktopVentasSyncService::kStampRow;
    }
    row.valor = DateTimeText::write(Clock::nowLocal());
    co_await store->saveSettingRow(row, exists);
}

QCoro::Task<VentasPushTotals> pushSales(std::shared_ptr<SalesStore> store, std::vector<Venta> ventas, qint64 empresaId,
                                        qint64 sucursalId) {
    const QList<Configuracion> rows = co_await store->settingsRows(empresaId, sucursalId);
    const QList<Config> configs = Utils::seedCompat(UtilsApiService::convertConfiguracionToConfigList(rows));
    // The store the pass picked when it started, whatever the mode is by now.
    VentasPushService push(store, DesktopVentasSyncService::apiService(), configs);
    const VentasPushTotals totals = co_await push.enviarVentasPendientes(std::move(ventas), false);
    co_return totals;
}

// The sales the store's journal holds; a failed read is logged and counts none.
QCoro::Task<int> countHeld(std::shared_ptr<SalesStore> store) {
    std::optional<QString> failure;
    int count = 0;
    try {
        HeldSales held(store);
        const std::vector<HeldSale> list = co_await held.list();
        count = int(list.size());
    } catch (...) {
        failure = salesFailureText(std::current_exception());
    }
    if (failure)
        error(QStringLiteral("⚠️ No se pudieron contar las ventas retenidas: ") + *failure, *failure);
    else if (count > 0)
        warning(QStringLiteral("⚠️ Ventas retenidas hasta revisarlas en Velnor: %1").arg(count));
    co_return count;
}

} // namespace

QCoro::Task<std::vector<HeldSale>> DesktopVentasSyncService::heldSales() {
    const std::shared_ptr<SalesStore> store = storeOfMode(Configuration::useSyncService());
    HeldSales held(store);
    std::vector<HeldSale> list = co_await held.list();
    co_return list;
}

QCoro::Task<void> DesktopVentasSyncService::releaseHeldSale(qint64 corvaneId, QString reason) {
    const std::shared_ptr<SalesStore> store = storeOfMode(Configuration::useSyncService());
    HeldSales held(store);
    co_await held.release(corvaneId, std::move(reason));
}

void DesktopVentasSyncService::setFirebirdDB(FirebirdBD *db) {
    state().firebirdDB = db;
}
void DesktopVentasSyncService::setSqliteDB(CorvaneErpBd *db) {
    state().sqliteDB = db;
}
FirebirdBD *DesktopVentasSyncService::firebirdDB() {
    return state().firebirdDB;
}
CorvaneErpBd *DesktopVentasSyncService::sqliteDB() {
    return state().sqliteDB;
}

CorvaneApiService &DesktopVentasSyncService::apiService() {
    EngineState &s = state();
    if (!s.apiService)
        s.apiService = std::make_unique<CorvaneApiService>();
    return *s.apiService;
}

void DesktopVentasSyncService::showErrorDataBaseInit() {
    logError(QStringLiteral("Base de datos no inicializada"), QStringLiteral("DesktopSyncService"), kKey);
}

void DesktopVentasSyncService::startPeriodicSync() {
    EngineState &s = state();
    const bool firebird = Configuration::useSyncService();
    if (firebird ? !s.firebirdDB : !s.sqliteDB) {
        showErrorDataBaseInit();
        return;
    }
    if (s.timer)
        s.timer->stop();
    const int minutes = clampedInterval();
    info(QStringLiteral("🚀 Sync VENTAS automática activada (intervalo: %1 min)").arg(minutes));
    startDetached(performSync(false, true), kTitle, kKey);
    if (!s.timer) {
        s.timer = std::make_unique<QTimer>();
        QObject::connect(s.timer.get(), &QTimer::timeout, &onTick);
    }
    s.timer->setInterval(std::chrono::minutes(minutes));
    s.timer->start();
}

void DesktopVentasSyncService::stopPeriodicSync() {
    EngineState &s = state();
    if (s.timer) {
        s.timer->stop();
        s.timer.reset();
    }
    info(QStringLiteral("⏸️ Sync VENTAS automática detenida"));
}

bool DesktopVentasSyncService::isPeriodicActive() {
    return state().timer && state().timer->isActive();
}

int DesktopVentasSyncService::periodicIntervalMinutes() {
    const EngineState &s = state();
    return s.timer && s.timer->isActive() ? int(s.timer->intervalAsDuration().count() / 60000) : 0;
}

bool DesktopVentasSyncService::isRunning() {
    return state().busy;
}

QCoro::Task<VentasSyncResult> DesktopVentasSyncService::syncNow() {
    VentasSyncResult result = co_await performSync(true);
    co_return result;
}

QCoro::Task<VentasSyncResult> DesktopVentasSyncService::performSync(bool force, bool isFirstSync) {
    const bool firebird = Configuration::useSyncService();
    if (state().busy) {
        warning(kBusy);
        co_return failed(kBusy);
    }
    if (Preferences::userId() == 0)
        co_return failed(QStringLiteral("Usuario no autenticado"));
    const std::shared_ptr<SalesStore> store = storeOfMode(firebird);
    if (!store)
        co_return failed(QStringLiteral("Base de datos no inicializada"));

    BusyFlag busy;
    const QDateTime started = Clock::nowLocal();
    const QString label = force         ? QStringLiteral("FORZADA")
                          : isFirstSync ? QStringLiteral("1RA AUTO")
                                        : QStringLiteral("AUTO");
    info(QStringLiteral("🔄 VENTAS ") + label + QStringLiteral(" [") + started.toString(QStringLiteral("HH:mm:ss")) +
         QStringLiteral("]"));

    std::exception_ptr failure;
    VentasSyncResult result;
    try {
        const QDateTime now = Clock::nowLocal();
        const std::optional<QDateTime> initial = Configuration::fechaSincronizacionInicial();
        const QDateTime start = initial ? *initial : now.addMSecs(-30LL * 24 * 60 * 60 * 1000);
        const QDateTime end = now.addMSecs(24LL * 60 * 60 * 1000);
        info(QStringLiteral("📅 Rango: ") + start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" → ") +
             end.toString(QStringLiteral("yyyy-MM-dd")));
        const std::vector<SalesChunk> chunks = salesChunks(start, end);

        ReceivedSales received = co_await fetchReceivedSales(apiService(), chunks, DesktopVentasSyncService::kTitle,
                                                             DesktopVentasSyncService::kKey);
        std::vector<Venta> ventas = std::move(received.ventas);
        const QString lastError = received.lastError;
        const bool chunkFailed = received.chunkFailed;

        if (ventas.empty()) {
            info(QStringLiteral("ℹ️ Sin ventas nuevas"));
            if (chunkFailed)
                co_return failed(QStringLiteral("Error al obtener ventas: ") + lastError);
            co_return VentasSyncResult{std::nullopt, true, 0};
        }

        const qint64 empresaId = Preferences::empresaId();
        const qint64 sucursalId = Preferences::sucursalId();
        info(QStringLiteral("💾 Sincronizando %1 ventas...").arg(ventas.size()));
        co_await store->upsertVentas(ventas, empresaId, sucursalId);

        std::optional<QString> pushError;
        try {
            const VentasPushTotals totals = co_await pushSales(store, ventas, empresaId, sucursalId);
            info(QStringLiteral("📤 Velnor: %1 ventas enviadas correctamente, %2 con error")
                     .arg(totals.processed)
                     .arg(totals.errors));
        } catch (...) {
            pushError = salesFailureText(std::current_exception());
        }
        if (pushError)
            error(QStringLiteral("⚠️ Error al enviar ventas a Velnor: ") + *pushError, *pushError);
        const int held = co_await countHeld(store);

        if (!force) {
            try {
                co_await stampLastSync(store, empresaId, sucursalId);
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
        result = VentasSyncResult{std::nullopt, true, int(ventas.size()), held};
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

void DesktopVentasSyncService::resetForTests() {
    EngineState &s = state();
    s.timer.reset();
    s.apiService.reset();
    s.sqliteStoreOverride.reset();
    s.firebirdStoreOverride.reset();
    s.firebirdDB = nullptr;
    s.sqliteDB = nullptr;
}

void DesktopVentasSyncService::setSalesStoresForTests(std::shared_ptr<SalesStore> sqliteStore,
                                                      std::shared_ptr<SalesStore> firebirdStore) {
    state().sqliteStoreOverride = std::move(sqliteStore);
    state().firebirdStoreOverride = std::move(firebirdStore);
}

} // namespace corvane
