/*
 * Runs the article and sales passes as background tasks for a scheduler. The registered handler
 * and taskHandler both lead to handleTask, which adds a runTask coroutine to the shared State.
 * That coroutine obtains a connection, lets runGuarded check the gate and run the pass, reports a
 * failure by log and notification, and closes the connection. Coroutines hold State by shared
 * pointer, so a run can outlive the service object. Shutdown first blocks new runs, then stops the
 * passes and waits.
 */
#include "sync/background/articulos_sync_service.h"

#include "core/helpers/failure.h"
#include "core/log/app_logger.h"
#include "core/log/debug_output.h"
#include "core/log/logging_setup.h"
#include "core/notifications/app_notifications_service.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "sync/articles/art_sync_core.h"
#include "sync/articles/sync_failure_text.h"
#include "sync/job/running_passes.h"
#include "sync/job/start_detached.h"
#include "sync/sales/venta_sync_core.h"

#include <algorithm>

namespace corvane {

// Everything a task run needs; task runs hold it, never the entry point object.
struct ArticulosSyncService::State {
    explicit State(SyncSession &session)
        : articles(session, nullptr)
        , ventasCore(session, nullptr) {}

    // Borrowed, and read only by artSyncCallbackDispatcher, so the shutdown left running by the
    // destructor does not touch it.
    BackgroundTasks *scheduler = nullptr;
    ArtSyncCore articles;
    VentaSyncCore ventasCore;
    // Used only when its performSync is set; otherwise ventasRunner builds a runner over
    // ventasCore.
    VentasTaskRunner ventas;
    std::function<void(const Toast &)> notificationSink;
    std::function<std::shared_ptr<CorvaneErpBd>()> databaseFactory;
    // Holds the task runs that handleTask starts, so that shutDownTasks can wait for them.
    RunningPasses tasks;
    // Set by shutDownTasks and never reset: a service that was shut down accepts no further tasks.
    bool shutDown = false;
};

namespace {

using State = ArticulosSyncService::State;

const QString kScheduler = QStringLiteral("[TareaSegundoPlano]");
const QString kReason = QStringLiteral("Sync cancelada por el programador de tareas en segundo plano");

// The value of the first row of that exact name, or none.
std::optional<QString> firstValue(const std::vector<Configuracion> &rows, const QString &nombre) {
    auto row = std::find_if(rows.begin(), rows.end(), [&](const Configuracion &c) { return c.nombre == nombre; });
    if (row == rows.end())
        return std::nullopt;
    return row->valor;
}

bool hasRow(const std::vector<Configuracion> &rows, const QString &nombre) {
    return std::any_of(rows.begin(), rows.end(), [&](const Configuracion &c) { return c.nombre == nombre; });
}

// A truth value of the input map: absent or null is false; anything but a truth value fails.
bool inputFlag(const std::optional<Json> &input, const char *key) {
    if (!input || !input->is_object())
        return false;
    const auto it = input->find(key);
    if (it == input->end() || it->is_null())
        return false;
    if (!it->is_boolean())
        throw Failure(QStringLiteral("El valor de \"") + QString::fromLatin1(key) +
                      QStringLiteral("\" no es un valor de verdad"));
    return it->get<bool>();
}

QCoro::Task<> showToast(std::shared_ptr<State> s, Toast toast) {
    // With a sink set, the notification facility is neither initialised nor called.
    if (s->notificationSink) {
        s->notificationSink(toast);
        co_return;
    }
    if (!AppNotificationsService::isInitialised())
        co_await AppNotificationsService::init();
    co_await AppNotificationsService::showTaskToast(std::move(toast));
}

QCoro::Task<> showWorkerStartedNotification(std::shared_ptr<State> s, QString body, QString title) {
    Toast toast;
    toast.id = 1001;
    toast.title = title;
    toast.body = body;
    co_await showToast(std::move(s), std::move(toast));
}

// The title depends on the outcome: success with "Sincronización" gives "Sincronización
// finalizada" under id 1002, failure with "Sync de artículos" gives "Error en Sync de artículos"
// under id 1003. Both tasks share these ids.
QCoro::Task<> showWorkerFinishedNotification(std::shared_ptr<State> s, QString body, bool success, QString titleWord) {
    Toast toast;
    toast.id = success ? 1002 : 1003;
    toast.title = success ? titleWord + QStringLiteral(" finalizada") : QStringLiteral("Error en ") + titleWord;
    toast.body = body;
    co_await showToast(std::move(s), std::move(toast));
}

// The choice rests on performSync alone, so a runner with only setDatabase filled in is passed
// over. The default runner refers to s.ventasCore, so State must stay alive while the copy is in
// use.
VentasTaskRunner ventasRunner(State &s) {
    return s.ventas.performSync ? s.ventas : backgroundVentasRunner(s.ventasCore);
}

// Returns true when the pass ran or its gate was closed, and false for an unknown task name.
// Failures are not handled here; they go up to runTask.
QCoro::Task<bool> runGuarded(std::shared_ptr<State> s, QString taskName, std::optional<Json> inputData,
                             std::shared_ptr<CorvaneErpBd> db) {
    const std::vector<Configuracion> rows = co_await db->configuracionesDao().getList();

    if (taskName == ArticulosSyncService::kArticlesTask) {
        // Opens when the first SYNC_ARTICULOS row holds exactly "S" and a LISTA_PRECIO_ERP row
        // exists, whatever its value. A missing SYNC_ARTICULOS row compares as empty and keeps the
        // gate closed.
        const bool gate = firstValue(rows, QStringLiteral("SYNC_ARTICULOS")) == QStringLiteral("S") &&
                          hasRow(rows, QStringLiteral("LISTA_PRECIO_ERP"));
        if (!gate)
            co_return true;
        co_await showWorkerStartedNotification(
            s, QStringLiteral("Se encontraron los recursos suficientes para iniciar la sincronización de artículos"),
            QStringLiteral("Sync de artículos Iniciada"));
        s->articles.setSqliteDB(db);
        const bool partial = inputFlag(inputData, "partial");
        // A new token for each run, because a cancelled token cannot be reset.
        auto token = std::make_shared<CancellationToken>(kReason);
        AppLogger::instance().log(
            LogLevel::info,
            kScheduler + QStringLiteral(": ejecutando tarea ") + taskName + QStringLiteral(" (partial=") +
                (partial ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"),
            QStringLiteral("MOBILE_SYNC_ARTICULOS"), QStringLiteral("MOBILE_SYNC_ARTICULOS"));
        co_await s->articles.performSync(partial, token);
        // Reached only when performSync returns normally; an exception skips it and leads to the
        // error notification in runTask.
        co_await showWorkerFinishedNotification(s, QStringLiteral("Sync de artículos finalizada"), true,
                                                QStringLiteral("Sincronización"));
        co_return true;
    }

    if (taskName == ArticulosSyncService::kVentasTask) {
        const VentasTaskRunner ventas = ventasRunner(*s);
        // The connection is handed over before the gate is checked, so runTask has to take it back
        // even from a sales run that was skipped.
        if (ventas.setDatabase)
            ventas.setDatabase(db);
        const bool gate = firstValue(rows, QStringLiteral("SYNC_VENTAS")) == QStringLiteral("S") &&
                          hasRow(rows, QStringLiteral("CASH_REGISTER_ID"));
        if (!gate)
            co_return true;
        co_await showWorkerStartedNotification(
            s, QStringLiteral("Se encontraron los recursos suficientes para iniciar la sincronización de ventas"),
            QStringLiteral("Sync de ventas Iniciada"));
        const bool forceSync = inputFlag(inputData, "forceSync");
        auto token = std::make_shared<CancellationToken>(kReason);
        AppLogger::instance().log(
            LogLevel::info,
            kScheduler + QStringLiteral(": ejecutando tarea ") + taskName + QStringLiteral(" (forceSync=") +
                (forceSync ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"),
            QStringLiteral("MOBILE_SYNC_VENTAS"), QStringLiteral("MOBILE_SYNC_VENTAS"));
        co_await ventas.performSync(forceSync, token);
        co_await showWorkerFinishedNotification(s, QStringLiteral("Sync de ventas finalizada"), true,
                                                QStringLiteral("Sincronización"));
        co_return true;
    }
    co_return false;
}

// Carries one run from connection to close and leaves the answer in result. A failure of the run
// is reported here and becomes false instead of reaching the caller; only a failure while
// reporting is rethrown.
QCoro::Task<> runTask(std::shared_ptr<State> s, QString taskName, std::optional<Json> inputData,
                      std::shared_ptr<bool> result) {
    const std::shared_ptr<CorvaneErpBd> db =
        s->databaseFactory ? s->databaseFactory() : std::make_shared<CorvaneErpBd>();
    DebugOutput::print(kScheduler + QStringLiteral(" Tarea iniciada: ") + taskName);

    // The exception is stored rather than handled in the catch block, because C++ does not allow
    // co_await inside a handler and the notification has to be awaited.
    std::exception_ptr failure;
    try {
        Preferences::init();
        Configuration::init();
        initLogging(); // keeps the logger of this program run when there is one
        *result = co_await runGuarded(s, taskName, std::move(inputData), db);
    } catch (...) {
        failure = std::current_exception();
    }
    // Kept until the connection is closed, so that a failing log or notification cannot skip the
    // cleanup below.
    std::exception_ptr handlingFailure;
    if (failure) {
        *result = false;
        try {
            const QString text = syncFailureText(failure);
            AppLogger::instance().log(LogLevel::error,
                                      QStringLiteral("Error en sync ") + kScheduler + QStringLiteral(": ") + text,
                                      QStringLiteral("MOBILE_SYNC_ARTICULOS/MOBILE_SYNC_VENTAS"),
                                      QStringLiteral("MOBILE_SYNC_ARTICULOS/MOBILE_SYNC_VENTAS"), text);
            // An unknown task name would get the log entry but no notification, since neither
            // branch matches.
            if (taskName == ArticulosSyncService::kArticlesTask)
                co_await showWorkerFinishedNotification(s, QStringLiteral("Error en sync de artículos: ") + text, false,
                                                        QStringLiteral("Sync de artículos"));
            else if (taskName == ArticulosSyncService::kVentasTask)
                co_await showWorkerFinishedNotification(s, QStringLiteral("Error en sync de ventas: ") + text, false,
                                                        QStringLiteral("Sync de ventas"));
        } catch (...) {
            handlingFailure = std::current_exception();
        }
    }
    // The passes let go of the connection before it closes.
    if (s->articles.sqliteDB() == db)
        s->articles.setSqliteDB(nullptr);
    // VentasTaskRunner offers no way to ask which connection it holds, so there is no comparison
    // as for the articles.
    if (taskName == ArticulosSyncService::kVentasTask) {
        const VentasTaskRunner ventas = ventasRunner(*s);
        if (ventas.setDatabase)
            ventas.setDatabase(nullptr);
    }
    co_await db->close();
    if (handlingFailure)
        std::rethrow_exception(handlingFailure);
}

// Refuses later task runs, cancels the running passes and waits for every task run to end.
QCoro::Task<> shutDownTasks(std::shared_ptr<State> s) {
    // Must come before the first await: a task arriving while the passes are stopping would
    // otherwise still be accepted by handleTask.
    s->shutDown = true;
    co_await s->articles.shutdown();
    co_await s->ventasCore.shutdown();
    co_await s->tasks.waitAll();
}

// Gives the scheduler's handler a finished task to return once State is gone.
QCoro::Task<bool> refuse() {
    co_return false;
}

// The run is registered as a task without a value, so the answer travels through a shared bool. It
// starts as false and stays so unless runGuarded completes with true.
QCoro::Task<bool> handleTask(std::shared_ptr<State> s, QString taskName, std::optional<Json> inputData) {
    if (s->shutDown)
        co_return false;
    auto result = std::make_shared<bool>(false);
    SharedTask<> run = s->tasks.add(runTask(s, std::move(taskName), std::move(inputData), result), nullptr);
    co_await run;
    co_return *result;
}

} // namespace

// Task names are compared with these exactly; another name makes the run answer false.
const QString ArticulosSyncService::kArticlesTask = QStringLiteral("sync_articles_task");
const QString ArticulosSyncService::kVentasTask = QStringLiteral("ventas_sync_task");

// Replaces the handler registered before, if there was one.
void BackgroundTasks::executeTask(BackgroundTaskHandler handler) {
    m_handler = std::move(handler);
}

BackgroundTaskHandler BackgroundTasks::handler() const {
    return m_handler;
}

ArticulosSyncService::ArticulosSyncService(BackgroundTasks &scheduler, SyncSession &session)
    : m_state(std::make_shared<State>(session)) {
    m_state->scheduler = &scheduler;
}

// The detached coroutine holds its own shared pointer to State, which keeps both cores alive until
// the last run has ended.
ArticulosSyncService::~ArticulosSyncService() {
    // Without a shutdown: the running passes are cancelled and end on their own.
    startDetached(shutDownTasks(m_state), kScheduler);
}

void ArticulosSyncService::artSyncCallbackDispatcher() {
    // A weak pointer keeps the scheduler's copy of the handler from holding State alive after the
    // service is gone.
    std::weak_ptr<State> weak = m_state;
    // The lambda is not a coroutine itself; it passes on the task of handleTask or refuse. No
    // coroutine frame therefore depends on the lambda's capture after the call returns.
    m_state->scheduler->executeTask([weak](QString taskName, std::optional<Json> inputData) -> QCoro::Task<bool> {
        if (const std::shared_ptr<State> s = weak.lock())
            return handleTask(s, std::move(taskName), std::move(inputData));
        return refuse();
    });
}

QCoro::Task<bool> ArticulosSyncService::taskHandler(QString taskName, std::optional<Json> inputData) {
    bool result = co_await handleTask(m_state, std::move(taskName), std::move(inputData));
    co_return result;
}

QCoro::Task<> ArticulosSyncService::shutdown() {
    co_await shutDownTasks(m_state);
}

ArtSyncCore &ArticulosSyncService::articles() {
    return m_state->articles;
}

VentaSyncCore &ArticulosSyncService::ventas() {
    return m_state->ventasCore;
}

// Passing an empty runner brings back the background sales pass.
void ArticulosSyncService::setVentasRunner(VentasTaskRunner runner) {
    m_state->ventas = std::move(runner);
}

void ArticulosSyncService::setNotificationSinkForTests(std::function<void(const Toast &)> sink) {
    m_state->notificationSink = std::move(sink);
}

// An empty factory restores the default, a new CorvaneErpBd for each run.
void ArticulosSyncService::setDatabaseFactoryForTests(std::function<std::shared_ptr<CorvaneErpBd>()> factory) {
    m_state->databaseFactory = std::move(factory);
}

} // namespace corvane
