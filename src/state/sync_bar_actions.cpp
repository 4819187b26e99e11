/*
 * Carries out the presses of the synchronisation bar as coroutines that may outlive it. toggle()
 * flips or creates the engine's settings row, saves it, and only then hands the stores to that
 * engine and starts or stops its periodic passes, ending with a reload of the rows.
 * toggleService() runs the service call, reports it and refreshes the shared status. Busy flags
 * are set before the first await and turn away repeated presses.
 */
#include "state/sync_bar_actions.h"

#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "services/sincronizador_corvane.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/settings_rows.h"
#include "state/snackbar_service.h"
#include "state/sync_bar_model.h"
#include "state/sync_service_status.h"

#include <QPointer>

namespace corvane {

namespace {

// The service object lives in this coroutine's frame, so it lasts until the awaited call ends. The
// answer is an error text; toggleService takes none or an empty one as success.
QCoro::Task<std::optional<QString>> runServiceAction(bool running) {
    SincronizadorCorvane service;
    if (running)
        co_return co_await service.detenerServicioWrapper();
    co_return co_await service.iniciarServicoWrapper();
}

} // namespace

SyncBarActions::SyncBarActions(AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context) {}

QCoro::Task<void> SyncBarActions::toggleArticles() {
    co_await toggle(Engine::articles);
}

QCoro::Task<void> SyncBarActions::toggleSales() {
    co_await toggle(Engine::sales);
}

// Signals only on a real change, so setting the same value twice emits busyChanged once.
void SyncBarActions::setSaving(Engine engine, bool saving) {
    bool &flag = engine == Engine::articles ? m_articlesSaving : m_salesSaving;
    if (flag == saving)
        return;
    flag = saving;
    emit busyChanged();
}

QCoro::Task<void> SyncBarActions::toggle(Engine engine) {
    const bool articles = engine == Engine::articles;
    if (articles ? m_articlesSaving : m_salesSaving)
        co_return;
    // The save can outlast this object, so the code after it uses the local `context` and checks
    // `self` before touching a member.
    QPointer<SyncBarActions> self(this);
    AppContext &context = m_context;
    const QString nombre = articles ? QStringLiteral("SYNC_ARTICULOS") : QStringLiteral("SYNC_VENTAS");
    const QList<Configuracion> rows = context.settings().configuraciones().value().value_or(QList<Configuracion>{});
    // A copy of the listed row: a failed save leaves the shown rows as stored.
    Configuracion row;
    if (const std::optional<Configuracion> listed = SyncBarModel::firstRow(rows, nombre)) {
        row = *listed;
        // Only an exact "S" turns into "N"; any other stored value, even an empty one, becomes
        // "S".
        row.valor = row.valor == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S");
    } else {
        row.empresaApiId = Preferences::empresaId();
        row.sucursalApiId = Preferences::sucursalId();
        row.nombre = nombre;
        row.valor = QStringLiteral("S");
    }
    setSaving(engine, true);
    const std::optional<Configuracion> saved = co_await context.settings().save(row);
    if (self)
        setSaving(engine, false);
    if (!saved) {
        context.messages().danger(kSaveFailed + nombre);
        co_return;
    }
    EngineWiring &engines = context.engines();
    AppStores &stores = context.stores();
    // Taken from the row as sent, not from the saved copy that came back.
    const bool on = row.valor == QLatin1String("S");
    if (articles) {
        // The engine gets the stores on both paths, before it is started or stopped.
        engines.handArticleStores(stores.sharedFirebird(), stores.sharedSqlite());
        if (on) {
            context.messages().success(kArticlesStarted.arg(Configuration::syncArticulosInterval()));
            engines.activateArticlesPeriodic();
        } else {
            co_await engines.stopArticlesPeriodic();
            context.messages().showCustomSnackBar(kArticlesStopped, true, 2, SnackBarType::alert);
        }
    } else {
        engines.handSalesStores(stores.sharedFirebird(), stores.sharedSqlite());
        if (on) {
            engines.startSalesPeriodic();
            context.messages().success(kSalesStarted.arg(Configuration::syncVentasInterval()));
        } else {
            engines.stopSalesPeriodic();
            context.messages().showCustomSnackBar(kSalesStopped, true, 2, SnackBarType::alert);
        }
    }
    co_await context.settings().refresh();
}

QCoro::Task<void> SyncBarActions::toggleService(bool running) {
    if (m_serviceBusy)
        co_return;
    QPointer<SyncBarActions> self(this);
    AppContext &context = m_context;
    m_serviceBusy = true;
    emit busyChanged();
    const std::optional<QString> error = co_await runServiceAction(running);
    if (self) {
        if (error && !error->isEmpty())
            context.messages().danger(*error);
        else
            context.messages().success(running ? kServiceStopped : kServiceStarted);
    }
    // The state is shared by every screen, so it is asked again even when the bar is gone.
    co_await context.syncServiceStatus().refresh();
    if (!self)
        co_return;
    // Cleared only after the status refresh, so the button takes no press while it may still show
    // the old state.
    m_serviceBusy = false;
    emit busyChanged();
}

} // namespace corvane
