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
#include "sync/sales/venta_sync_core.h"

#include <algorithm>

namespace corvane {

namespace {

const QString kScheduler = QStringLiteral("[TareaSegundoPlano]");
const QString kReason = QStringLiteral("Sync cancelada por el programador de tareas en segundo plano");

struct TaskState {
    BackgroundTaskHandler handler;
    VentasTaskRunner ventas;
    std::function<void(const Toast &)> notificationSink;
    std::function<std::unique_ptr<CorvaneErpBd>()> databaseFactory;
};

TaskState &state() {
    static TaskState *tasks = new TaskState;
    return *tasks;
}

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

} // namespace

const QString ArticulosSyncService::kArticlesTask = QStringLiteral("sync_articles_task");
const QString ArticulosSyncService::kVentasTask = QStringLiteral("ventas_sync_task");

void BackgroundTasks::executeTask(BackgroundTaskHandler handler) {
    state().handler = std::move(handler);
}

BackgroundTaskHandler BackgroundTasks::handler() {
    return state().handler;
}

void ArticulosSyncService::artSyncCallbackDispatcher() {
    BackgroundTasks::executeTask(&ArticulosSyncService::taskHandler);
}

void ArticulosSyncService::setVentasRunner(VentasTaskRunner runner) {
    state().ventas = std::move(runner);
}

void ArticulosSyncService::setNotificationSinkForTests(std::function<void(const Toast &)> sink) {
    state().notificationSink = std::move(sink);
}

void ArticulosSyncService::setDatabaseFactoryForTests(std::function<std::unique_ptr<CorvaneErpBd>()> factory) {
    state().databaseFactory = std::move(factory);
}

QCoro::Task<> ArticulosSyncService::showWorkerStartedNotification(QString body, QString title) {
    Toast toast;
    toast.id = 1001;
    toast.title = title;
    toast.body = body;
    if (state().notificationSink) {
        state().notificationSink(toast);
        co_return;
    }
    if (!AppNotificationsService::isInitialised())
        co_await AppNotificationsService::init();
    co_await AppNotificationsService::showTaskToast(std::move(toast));
}

QCoro::Task<> ArticulosSyncService::showWorkerFinishedNotification(QString body, bool success, QString titleWord) {
    Toast toast;
    toast.id = success ? 1002 : 1003;
    toast.title = success ? titleWord + QStringLiteral(" finalizada") : QStringLiteral("Error en ") + titleWord;
    toast.body = body;
    if (state().notificationSink) {
        state().notificationSink(toast);
        co_return;
    }
    if (!AppNotificationsService::isInitialised())
        co_await AppNotificationsService::init();
    co_await AppNotificationsService::showTaskToast(std::move(toast));
}

QCoro::Task<bool> ArticulosSyncService::taskHandler(QString taskName, std::optional<Json> inputData) {
    std::unique_ptr<CorvaneErpBd> db =
        state().databaseFactory ? state().databaseFactory() : std::make_unique<CorvaneErpBd>();
    DebugOutput::print(kScheduler + QStringLiteral(" Tarea iniciada: ") + taskName);

    bool result = false;
    std::exception_ptr failure;
    try {
        Preferences::init();
        Configuration::init();
        initLogging(); // keeps the logger of this program run when there is one
        result = co_await runGuarded(taskName, std::move(inputData), *db);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = syncFailureText(failure);
        AppLogger::instance().log(LogLevel::error,
                                  QStringLiteral("Error en sync ") + kScheduler + QStringLiteral(": ") + text,
                                  QStringLiteral("MOBILE_SYNC_ARTICULOS/MOBILE_SYNC_VENTAS"),
                                  QStringLiteral("MOBILE_SYNC_ARTICULOS/MOBILE_SYNC_VENTAS"), text);
        if (taskName == kArticlesTask)
            co_await showWorkerFinishedNotification(QStringLiteral("Error en sync de artículos: ") + text, false,
                                                    QStringLiteral("Sync de artículos"));
        else if (taskName == kVentasTask)
            co_await showWorkerFinishedNotification(QStringLiteral("Error en sync de ventas: ") + text, false,
                                                    QStringLiteral("Sync de ventas"));
        result = false;
    }
    if (ArtSyncCore::sqliteDB() == db.get())
        ArtSyncCore::setSqliteDB(nullptr);
    if (taskName == kVentasTask) {
        const VentasTaskRunner ventas = state().ventas.performSync ? state().ventas : backgroundVentasRunner();
        if (ventas.setDatabase)
            ventas.setDatabase(nullptr);
    }
    co_await db->close();
    co_return result;
}

QCoro::Task<bool> ArticulosSyncService::runGuarded(QString taskName, std::optional<Json> inputData, CorvaneErpBd &db) {
    const std::vector<Configuracion> rows = co_await db.configuracionesDao().getList();

    if (taskName == kArticlesTask) {
        const bool gate = firstValue(rows, QStringLiteral("SYNC_ARTICULOS")) == QStringLiteral("S") &&
                          hasRow(rows, QStringLiteral("LISTA_PRECIO_ERP"));
        if (!gate)
            co_return true;
        co_await showWorkerStartedNotification(
            QStringLiteral("Se encontraron los recursos suficientes para iniciar la sincronización de artículos"),
            QStringLiteral("Sync de artículos Iniciada"));
        ArtSyncCore::setSqliteDB(&db);
        const bool partial = inputFlag(inputData, "partial");
        auto token = std::make_shared<CancellationToken>(kReason);
        AppLogger::instance().log(
            LogLevel::info,
            kScheduler + QStringLiteral(": ejecutando tarea ") + taskName + QStringLiteral(" (partial=") +
                (partial ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"),
            QStringLiteral("MOBILE_SYNC_ARTICULOS"), QStringLiteral("MOBILE_SYNC_ARTICULOS"));
        co_await ArtSyncCore::performSync(partial, token);
        co_await showWorkerFinishedNotification(QStringLiteral("Sync de artículos finalizada"), true,
                                                QStringLiteral("Sincronización"));
        co_return true;
    }

    if (taskName == kVentasTask) {
        const VentasTaskRunner ventas = state().ventas.performSync ? state().ventas : backgroundVentasRunner();
        if (ventas.setDatabase)
            ventas.setDatabase(&db);
        const bool gate = firstValue(rows, QStringLiteral("SYNC_VENTAS")) == QStringLiteral("S") &&
                          hasRow(rows, QStringLiteral("CASH_REGISTER_ID"));
        if (!gate)
            co_return true;
        co_await showWorkerStartedNotification(
            QStringLiteral("Se encontraron los recursos suficientes para iniciar la sincronización de ventas"),
            QStringLiteral("Sync de ventas Iniciada"));
        const bool forceSync = inputFlag(inputData, "forceSync");
        auto token = std::make_shared<CancellationToken>(kReason);
        AppLogger::instance().log(
            LogLevel::info,
            kScheduler + QStringLiteral(": ejecutando tarea ") + taskName + QStringLiteral(" (forceSync=") +
                (forceSync ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"),
            QStringLiteral("MOBILE_SYNC_VENTAS"), QStringLiteral("MOBILE_SYNC_VENTAS"));
        co_await ventas.performSync(forceSync, token);
        co_await showWorkerFinishedNotification(QStringLiteral("Sync de ventas finalizada"), true,
                                                QStringLiteral("Sincronización"));
        co_return true;
    }
    co_return false;
}

} // namespace corvane
