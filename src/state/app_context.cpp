/*
 * Builds the long-lived objects of the application state and drives them through start-up and
 * shutdown. The constructor wires each holder to the ones it depends on. Start-up launches the
 * migration, attaches Firebird where it is the configured mode, hands the stores to the engines
 * and, on SQLite, lets a detached task start the periodic passes. Its end is recorded in a flag
 * and a signal, which startUpSettled waits on. Shutdown runs the other way: export first, then
 * engines, then stores.
 */
#include "state/app_context.h"

#include "core/log/app_logger.h"
#include "core/power/keep_awake.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/app_stores.h"
#include "state/article_actions.h"
#include "state/article_list.h"
#include "state/article_registration.h"
#include "state/articulo_sync_controller.h"
#include "state/configuracion_service.h"
#include "state/engine_wiring.h"
#include "state/erp_login_form.h"
#include "state/erp_sale_settings.h"
#include "state/erp_service.h"
#include "state/export_job.h"
#include "state/login_form.h"
#include "state/platform_branches.h"
#include "state/settings_rows.h"
#include "state/snackbar_service.h"
#include "state/sync_service_status.h"
#include "state/ui_state.h"
#include "store/firebird/firebird_service.h"
#include "sync/job/start_detached.h"
#include "sync/session/sync_session.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace corvane {

namespace {

// The value of the first row of a name (rows come in id order), or none.
std::optional<QString> firstValue(const QList<Configuracion> &rows, const QString &nombre) {
    // The first match wins even if a later row of the same name differs: with SYNC_VENTAS stored
    // as "N" and then "S", the answer is "N".
    for (const Configuracion &row : rows) {
        if (row.nombre == nombre)
            return row.valor;
    }
    return std::nullopt;
}

} // namespace

// Members are built in the order the header declares them, so a holder passed by reference here
// must be declared above the one that takes it; m_export needs m_erp, m_stores, m_ui and
// m_keepAwake to exist already. Destruction runs in reverse, so dependants go before what they
// refer to.
AppContext::AppContext(std::unique_ptr<EngineWiring> wiring, QObject *parent)
    : QObject(parent)
    , m_messages(std::make_unique<SnackbarService>())
    , m_ui(std::make_unique<UiState>())
    , m_stores(std::make_unique<AppStores>())
    , m_settings(std::make_unique<SettingsRows>(*m_stores, *m_ui, *m_messages))
    , m_loginForm(std::make_unique<LoginForm>(*m_messages))
    , m_branches(std::make_unique<PlatformBranches>(*m_stores))
    , m_engines(wiring ? std::move(wiring) : std::make_unique<EngineWiring>())
    , m_serviceStatus(std::make_unique<SyncServiceStatus>())
    , m_erpSale(std::make_unique<ErpSaleSettings>(*m_settings, *m_messages))
    , m_erpLogin(std::make_unique<ErpLoginForm>(*m_settings, *m_erpSale, *m_messages))
    , m_erp(std::make_unique<ErpService>(*m_settings, *m_erpSale, *m_messages))
    , m_articleSync(std::make_unique<ArticuloSyncController>(*m_engines, *m_stores, *m_messages))
    , m_articles(std::make_unique<ArticleList>(*m_stores, *m_ui, *m_messages))
    , m_articleActions(std::make_unique<ArticleActions>(*m_stores, *m_ui, *m_settings, *m_messages))
    , m_articleRegistration(std::make_unique<ArticleRegistration>(*m_stores, *m_ui, *m_settings, *m_messages))
    , m_keepAwake(KeepAwake::makeForPlatform())
    , m_export(std::make_unique<ExportJob>(*m_erp, *m_stores, *m_ui, *m_keepAwake)) {
    connect(m_loginForm.get(), &LoginForm::signedIn, this, [this] { m_engines->session().changed(); });
    // The export is cancelled before the session is told of the change, so the cancel request
    // precedes whatever the engines do on sign-out.
    connect(m_loginForm.get(), &LoginForm::signedOut, this, [this] {
        m_export->cancel();
        m_engines->session().changed();
    });
}

// Defined here because the header only forward-declares the held types, and unique_ptr needs them
// complete to delete them.
AppContext::~AppContext() = default;

QCoro::Task<void> AppContext::startUp() {
    if (m_startedUp)
        co_return;
    // Set before the first co_await, so a second call returns at once, even while the first is
    // still running. Use startUpSettled to wait for the end.
    m_startedUp = true;
    // The context can be destroyed while a co_await is suspended; members may be touched
    // afterwards only if this pointer is still set.
    QPointer<AppContext> self(this);

    // The migration runs in either mode, so the file is ready even while Firebird is used.
    startDetached(m_stores->migrate(), QStringLiteral("AppContext"));

    const bool useSyncService = m_ui->useSyncService();
    const QString host = Configuration::hostFDB();
    const QString path = Configuration::pathFDB();
    // In Firebird mode with no host or path configured, the attach is skipped and the stores are
    // still handed over below.
    if (useSyncService && !host.isEmpty() && !path.isEmpty()) {
        const bool connected = co_await m_stores->firebirdService().connect();
        if (!self)
            co_return;
        if (m_shuttingDown) { // the end of the program cut the attach short: nothing to report
            finishStartUp();
            co_return;
        }
        // An unreachable Firebird ends start-up without handing the stores to the engines, but it
        // still settles, so waiters are released.
        if (!connected) {
            appLog().warning(kFirebirdUnreachable);
            finishStartUp();
            co_return;
        }
    }
    m_engines->handStores(m_stores->sharedFirebird(), m_stores->sharedSqlite());
    // Firebird mode starts no periodic pass from here, so start-up is already over.
    if (useSyncService) {
        finishStartUp();
        co_return;
    }
    // Detached so that startUp completes now; the task itself calls finishStartUp when it is done.
    startDetached(startPeriodicAfterMigration(), QStringLiteral("AppContext"));
}

QCoro::Task<void> AppContext::startPeriodicAfterMigration() {
    QPointer<AppContext> self(this);
    // Joins the migration that startUp launched instead of running a second one, and gives its
    // outcome.
    const bool migrated = co_await m_stores->migrate();
    if (!self)
        co_return;
    if (!migrated) {
        appLog().error(kMigrationFailed + m_stores->migration().error());
        finishStartUp();
        co_return;
    }
    appLog().info(kMigrated);
    ConfiguracionService service(m_stores->sqlite());
    const QList<Configuracion> rows = co_await service.getList(Preferences::empresaId(), Preferences::sucursalId());
    if (!self)
        co_return;
    // A missing row gives none, which is not equal to "S", so the pass stays off unless the row
    // says otherwise.
    if (firstValue(rows, QStringLiteral("SYNC_VENTAS")) == QStringLiteral("S"))
        m_engines->startSalesPeriodic();
    if (firstValue(rows, QStringLiteral("SYNC_ARTICULOS")) == QStringLiteral("S"))
        m_engines->startArticlesPeriodic();
    finishStartUp();
}

void AppContext::finishStartUp() {
    // The flag goes up before the signal, so a waiter resumed by it leaves its loop and a later
    // caller does not wait for a signal already sent.
    m_settled = true;
    emit startUpFinished();
}

QCoro::Task<void> AppContext::startUpSettled() {
    QPointer<AppContext> self(this);
    while (self && !m_settled)
        co_await qCoro(this, &AppContext::startUpFinished);
}

QCoro::Task<void> AppContext::shutdown() {
    // Raised before anything is awaited, so a start-up whose attach is cut short by closing the
    // stores sees it and ends without logging a warning.
    m_shuttingDown = true;
    // A running export stops at its next check; one held by an open save-as dialog is not waited for.
    m_export->cancel();
    co_await m_export->idleWithin(std::chrono::seconds(5));
    // The engines share the stores, so they are released before the databases close.
    co_await m_engines->release();
    co_await m_stores->close();
}

} // namespace corvane
