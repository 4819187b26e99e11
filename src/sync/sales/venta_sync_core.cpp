/*
 * Runs sales passes: each reads the settings, fetches the received orders in chunks, stores them
 * locally, pushes them to the ERP and notes the time. performSync() lists a pass in State::running
 * and awaits it; shutdown() cancels the listed passes and waits for them. Passes share State
 * through a shared_ptr, so one can end after the VentaSyncCore object is gone. The platform
 * service is cached there and made anew after a change of session or database. A failure during
 * the work ends in the log, while cancellation is rethrown to the caller.
 */
#include "sync/sales/venta_sync_core.h"

#include "sync/job/cancelled_sync_exception.h"
#include "sync/job/running_passes.h"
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

// Everything a pass needs; passes hold it, never the object.
struct VentaSyncCore::State {
    std::shared_ptr<CorvaneErpBd> sqliteDB;
    std::shared_ptr<CorvaneApiService> apiService;
    // The session and the database the platform service was built for (it keeps a plain
    // pointer to the database).
    std::optional<SessionKey> key;
    // Weak, so that the cached service does not keep a replaced database alive.
    std::weak_ptr<CorvaneErpBd> apiStore;
    RunningPasses running;
    QMetaObject::Connection sessionLink;
    // Never set back to false: after a shutdown, performSync() cancels the token of every pass
    // that has one.
    bool shutDown = false;
};

namespace {

using State = VentaSyncCore::State;

// A running pass holds its own shared_ptr to the service, so this affects only what apiOf() finds
// next.
void dropClient(State &s) {
    s.apiService.reset();
    s.key.reset();
    s.apiStore.reset();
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

// The first row of that name wins. The fallback stands in for a missing row only; an empty value
// is returned as it is.
QString firstValue(const QList<Configuracion> &rows, const QString &name, const QString &fallback) {
    for (const Configuracion &row : rows)
        if (row.nombre == name)
            return row.valor;
    return fallback;
}

// The session's platform service over this database, made anew after a change of either.
std::shared_ptr<CorvaneApiService> apiOf(State &s, const std::shared_ptr<CorvaneErpBd> &sqlite) {
    const SessionKey now = SessionKey::current();
    // An expired apiStore locks to null, which differs from the live database, so a new database
    // is told apart even at the old one's address.
    if (!s.apiService || s.key != now || s.apiStore.lock() != sqlite) {
        s.apiService = std::make_shared<CorvaneApiService>(nullptr, sqlite.get());
        s.key = now;
        s.apiStore = sqlite;
    }
    return s.apiService;
}

QCoro::Task<> runPass(std::shared_ptr<State> s, bool force, std::shared_ptr<CancellationToken> token) {
    // Outside the try below, so a token cancelled beforehand ends the pass without any of its log
    // lines.
    if (token)
        token->throwIfCancelled();
    DebugOutput::print(QStringLiteral("Iniciando sincronización de ventas (Core)..."));
    // The pass keeps the database it began with alive to its end.
    const std::shared_ptr<CorvaneErpBd> sqlite = s->sqliteDB;
    if (!sqlite) {
        error(QStringLiteral("❌ Base de datos no inicializada. (VentasSyncCore)."));
        co_return;
    }
    const std::shared_ptr<SalesStore> store = std::make_shared<SqliteSalesStore>(*sqlite);

    std::exception_ptr failure;
    std::exception_ptr cancelled;
    try {
        const qint64 empresaId = Preferences::empresaId();
        const qint64 sucursalId = Preferences::sucursalId();
        const QList<Configuracion> rows = co_await store->settingsRows(empresaId, sucursalId);
        // A missing row reads as "N", so the pass stays off until the setting is stored. Any value
        // other than exactly "N" lets it go on.
        if (firstValue(rows, QStringLiteral("SYNC_VENTAS"), QStringLiteral("N")) == QLatin1String("N")) {
            info(QStringLiteral("SINCRONIZACIÓN AUTOMÁTICA DE VENTAS DESHABILITADA, OMITIENDO..."));
            co_return;
        }
        if (Preferences::userId() == 0) {
            error(QStringLiteral("❌ Usuario No autenticado. Abortando sincronización."));
            co_return;
        }
        const std::shared_ptr<CorvaneApiService> api = apiOf(*s, sqlite);

        const QDateTime started = Clock::nowLocal();
        info(QStringLiteral("🔄 VENTAS AUTO [") + started.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("]"));
        const std::optional<QDateTime> initial = Configuration::fechaSincronizacionInicial();
        // Without an initial date, a pass at noon on 10 May covers 3 May noon to 11 May noon.
        // Those 8 days make two chunks, 3 to 10 May and 10 to 11 May.
        const QDateTime start = initial ? *initial : started.addMSecs(-7LL * 24 * 60 * 60 * 1000);
        const QDateTime end = started.addMSecs(24LL * 60 * 60 * 1000);
        info(QStringLiteral("📅 Rango: ") + start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" → ") +
             end.toString(QStringLiteral("yyyy-MM-dd")));
        const std::vector<SalesChunk> chunks = salesChunks(start, end);

        ReceivedSales received = co_await fetchReceivedSales(*api, chunks, VentaSyncCore::kTitle, VentaSyncCore::kKey);
        std::vector<Venta> ventas = std::move(received.ventas);
        const QString lastError = received.lastError;

        // Returning here also skips the time row further down, so ULTIMA_SINCRONIZACION_VENTAS
        // keeps its value when no orders arrived.
        if (ventas.empty()) {
            info(QStringLiteral("ℹ️ Sin ventas nuevas"));
            if (!lastError.isEmpty())
                warning(QStringLiteral("⚠️ Último error al obtener ventas: ") + lastError);
            co_return;
        }

        info(QStringLiteral("💾 Sincronizando %1 ventas...").arg(ventas.size()));
        // The store gets a copy because the same list is moved into the push below.
        co_await store->upsertVentas(ventas, empresaId, sucursalId);

        // The push has its own try: the orders are already stored locally, so its failure is
        // logged and the pass still notes its time.
        try {
            // Read again, since the fetch may have taken long and the push should work with the
            // settings as they stand now.
            const QList<Configuracion> current = co_await store->settingsRows(empresaId, sucursalId);
            const QList<Config> configs = Utils::seedCompat(UtilsApiService::convertConfiguracionToConfigList(current));
            VentasPushService push(store, nullptr, *api, configs);
            push.setCancellationToken(token); // a shutdown stops the push between two sales
            const VentasPushTotals totals = co_await push.enviarVentasPendientes(std::move(ventas), true);
            info(QStringLiteral("📤 Velnor: %1 ventas enviadas correctamente, %2 con error")
                     .arg(totals.processed)
                     .arg(totals.errors));
        } catch (const CancelledSyncException &) {
            // Must come before the catch-all, which would log the cancellation as a push error and
            // let the pass go on.
            throw;
        } catch (...) {
            const QString text = salesFailureText(std::current_exception());
            error(QStringLiteral("⚠️ Error al enviar ventas a Velnor: ") + text, text);
        }

        // A forced pass leaves the time row untouched.
        if (!force) {
            try {
                Configuracion row;
                bool exists = false;
                // Starting from the row read earlier keeps its id, so the save updates it instead
                // of inserting a second one.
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
    } catch (const CancelledSyncException &) {
        cancelled = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (cancelled) {
        warning(QStringLiteral("Sincronización de ventas cancelada"));
        std::rethrow_exception(cancelled);
    }
    // Logged and not rethrown, so whoever awaits the pass sees a normal return.
    if (failure) {
        const QString text = salesFailureText(failure);
        error(QStringLiteral("❌ Error durante la sincronización: ") + text, text);
    }
}

} // namespace

VentaSyncCore::VentaSyncCore(SyncSession &session, std::shared_ptr<CorvaneErpBd> sqliteDB)
    : m_state(std::make_shared<State>()) {
    m_state->sqliteDB = std::move(sqliteDB);
    // The connection holds State weakly, so it does not prolong its life, and a signal that comes
    // after its end does nothing.
    std::weak_ptr<State> weak = m_state;
    m_state->sessionLink = QObject::connect(&session, &SyncSession::sessionChanged, [weak] {
        if (const std::shared_ptr<State> s = weak.lock())
            dropClient(*s);
    });
}

// Asks the passes to stop but does not wait for them; they hold State themselves. shutdown() is
// the call that waits.
VentaSyncCore::~VentaSyncCore() {
    QObject::disconnect(m_state->sessionLink);
    m_state->shutDown = true;
    m_state->running.cancelAll();
}

std::shared_ptr<CorvaneErpBd> VentaSyncCore::sqliteDB() const {
    return m_state->sqliteDB;
}

void VentaSyncCore::setSqliteDB(std::shared_ptr<CorvaneErpBd> db) {
    // Counts from the next pass on; a running one keeps the database it copied at its start.
    m_state->sqliteDB = std::move(db);
}

QCoro::Task<> VentaSyncCore::performSync(bool force, std::shared_ptr<CancellationToken> token) {
    // This copy keeps State alive across the wait, even if the object is destroyed meanwhile.
    std::shared_ptr<State> s = m_state;
    // Cancelled before runPass() is called, so that its first check throws and no work begins.
    if (s->shutDown && token)
        token->cancel();
    SharedTask<> pass = s->running.add(runPass(s, force, token), token);
    // A shutdown asked for while the pass ran up to its first wait found it not yet listed.
    if (s->shutDown && token)
        token->cancel();
    co_await pass;
}

QCoro::Task<> VentaSyncCore::shutdown() {
    std::shared_ptr<State> s = m_state;
    s->shutDown = true;
    s->running.cancelAll();
    // cancelAll() only requests the stop; the passes still need the event loop to reach their end.
    co_await s->running.waitAll();
}

int VentaSyncCore::runningPasses() const {
    return m_state->running.count();
}

// Null until a pass has needed the service, and again after a session change until the next one
// does.
std::shared_ptr<CorvaneApiService> VentaSyncCore::apiService() const {
    return m_state->apiService;
}

} // namespace corvane
