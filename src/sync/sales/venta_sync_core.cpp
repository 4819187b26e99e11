#include "sync/sales/venta_sync_core.h"

#include "sync/sales/received_sales.h"
#include "sync/sales/sales_failure.h"
#include "sync/sales/sales_window.h"
#include "sync/sales/sqlite_sales_store.h"
#include "sync/sales/ventas_push_service.h"
#include "sync/session/sync_session.h"

#include "core/async/clock.h"
#include "core/json/date_time_text.h"
#include "core/log/app_logger.h"
#include "core/log/debug_output.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "core/settings/utils.h"
#include "core/settings/utils_api_service.h"
#include "platform/corvane_api_service.h"
#include "store/sqlite/corvane_erp_bd.h"

namespace corvane {

namespace {

using namespace std::chrono_literals;

struct CoreState {
    CorvaneErpBd *sqliteDB = nullptr;
    std::unique_ptr<CorvaneApiService> apiService;
    // The session the platform service was built for.
    std::optional<SessionKey> key;
};

CoreState &state() {
    static CoreState s;
    return s;
}

void info(const QString &message) {
    logInfo(message, VentaSyncCore::kTitle, VentaSyncCore::kKey);
}
void warning(const QString &message) {
    logWarning(message, VentaSyncCore::kTitle, VentaSyncCore::kKey);
}
void error(const QString &message, const QString &exception = {}) {
    logError(message, VentaSyncCore::kTitle, VentaSyncCore::kKey, exception);
}

QString firstValue(const QList<Configuracion> &rows, const QString &name, const QString &fallback) {
    for (const Configuracion &row : rows)
        if (row.nombre == name)
            return row.valor;
    return fallback;
}

} // namespace

void VentaSyncCore::setSqliteDB(CorvaneErpBd *db) {
    state().sqliteDB = db;
}

CorvaneErpBd *VentaSyncCore::sqliteDB() {
    return state().sqliteDB;
}

void VentaSyncCore::resetForTests() {
    state().apiService.reset();
    state().key.reset();
    state().sqliteDB = nullptr;
}

QCoro::Task<> VentaSyncCore::performSync(bool force, std::shared_ptr<CancellationToken> token) {
    if (token)
        token->throwIfCancelled();
    DebugOutput::print(QStringLiteral("Iniciando sincronización de ventas (Core)..."));
    CoreState &s = state();
    if (!s.sqliteDB) {
        error(QStringLiteral("❌ Base de datos no inicializada. (VentasSyncCore)."));
        co_return;
    }
    const std::shared_ptr<SalesStore> store = std::make_shared<SqliteSalesStore>(*s.sqliteDB);

    std::exception_ptr failure;
    try {
        const qint64 empresaId = Preferences::empresaId();
        const qint64 sucursalId = Preferences::sucursalId();
        const QList<Configuracion> rows = co_await store->settingsRows(empresaId, sucursalId);
        if (firstValue(rows, QStringLiteral("SYNC_VENTAS"), QStringLiteral("N")) == QLatin1String("N")) {
            info(QStringLiteral("SINCRONIZACIÓN AUTOMÁTICA DE VENTAS DESHABILITADA, OMITIENDO..."));
            co_return;
        }
        if (Preferences::userId() == 0) {
            error(QStringLiteral("❌ Usuario No autenticado. Abortando sincronización."));
            co_return;
        }
        if (!s.apiService || s.key != SessionKey::current()) {
            s.apiService = std::make_unique<CorvaneApiService>(nullptr, s.sqliteDB);
            s.key = SessionKey::current();
        }

        const QDateTime started = Clock::nowLocal();
        info(QStringLiteral("🔄 VENTAS AUTO [") + started.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("]"));
        const std::optional<QDateTime> initial = Configuration::fechaSincronizacionInicial();
        const QDateTime start = initial ? *initial : started.addMSecs(-7LL * 24 * 60 * 60 * 1000);
        const QDateTime end = started.addMSecs(24LL * 60 * 60 * 1000);
        info(QStringLiteral("📅 Rango: ") + start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" → ") +
             end.toString(QStringLiteral("yyyy-MM-dd")));
        const std::vector<SalesChunk> chunks = salesChunks(start, end);

        ReceivedSales received =
            co_await fetchReceivedSales(*s.apiService, chunks, VentaSyncCore::kTitle, VentaSyncCore::kKey);
        std::vector<Venta> ventas = std::move(received.ventas);
        const QString lastError = received.lastError;

        if (ventas.empty()) {
            info(QStringLiteral("ℹ️ Sin ventas nuevas"));
            if (!lastError.isEmpty())
                warning(QStringLiteral("⚠️ Último error al obtener ventas: ") + lastError);
            co_return;
        }

        info(QStringLiteral("💾 Sincronizando %1 ventas...").arg(ventas.size()));
        co_await store->upsertVentas(ventas, empresaId, sucursalId);

        try {
            const QList<Configuracion> current = co_await store->settingsRows(empresaId, sucursalId);
            const QList<Config> configs = Utils::seedCompat(UtilsApiService::convertConfiguracionToConfigList(current));
            VentasPushService push(store, nullptr, *s.apiService, configs);
            const VentasPushTotals totals = co_await push.enviarVentasPendientes(ventas, true);
            info(QStringLiteral("📤 Velnor: %1 ventas enviadas correctamente, %2 con error")
                     .arg(totals.processed)
                     .arg(totals.errors));
        } catch (...) {
            const QString text = salesFailureText(std::current_exception());
            error(QStringLiteral("⚠️ Error al enviar ventas a Velnor: ") + text, text);
        }

        if (!force) {
            try {
                Configuracion row;
                bool exists = false;
                for (const Configuracion &r : rows) {
                    if (r.nombre == QLatin1String("ULTIMA_SINCRONIZACION_VENTAS")) {
                        row = r;
                        exists = true;
                        break;
                    }
                }
                if (!exists) {
                    row.empresaApiId = empresaId;
                    row.sucursalApiId = sucursalId;
                    row.nombre = QStringLiteral("ULTIMA_SINCRONIZACION_VENTAS");
                }
                row.valor = DateTimeText::write(Clock::nowLocal());
                co_await store->saveSettingRow(row, exists);
            } catch (...) {
            }
        }
        info(QStringLiteral("✅ Sincronización completada en %1s").arg(started.secsTo(Clock::nowLocal())));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = salesFailureText(failure);
        error(QStringLiteral("❌ Error durante la sincronización: ") + text, text);
    }
}

} // namespace corvane
