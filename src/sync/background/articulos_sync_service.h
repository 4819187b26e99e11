#pragma once

#include "core/json/json.h"
#include "core/notifications/toast_notifier.h"
#include "sync/background/ventas_task_runner.h"
#include "sync/job/cancellation_token.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class ArtSyncCore;
class CorvaneErpBd;
class SyncSession;
class VentaSyncCore;

// A task handler of a background-task scheduler: the task's name and its optional input map
// (a JSON object with string keys); true when the task is done or was skipped by its gate.
using BackgroundTaskHandler = std::function<QCoro::Task<bool>(QString taskName, std::optional<Json> inputData)>;

// The scheduler's side of the background tasks. This program registers no task and runs no
// scheduler; a scheduler set up to call the entry point finds the handler here.
class BackgroundTasks {
public:
    // The scheduler's execute-task operation: takes the handler that task runs will call.
    void executeTask(BackgroundTaskHandler handler);
    // The registered handler (empty before the entry point ran).
    BackgroundTaskHandler handler() const;

private:
    BackgroundTaskHandler m_handler;
};

// The task entry point of the article and sales background tasks ("sync_articles_task",
// "ventas_sync_task"), with their gates over the settings rows and their notifications. It sits
// above the article and the sales side (it runs the background pass of each), so neither of
// them depends on the other.
//
// Whoever hosts the scheduler makes one, with the scheduler and the session, and owns it; it
// owns the two background passes (ArtSyncCore, VentaSyncCore). Await shutdown() before
// destroying it: it cancels the running passes and waits for every task run to end. The
// handler it gave the scheduler then answers false without running anything.
class ArticulosSyncService {
public:
    static const QString kArticlesTask;
    static const QString kVentasTask;

    ArticulosSyncService(BackgroundTasks &scheduler, SyncSession &session);
    ~ArticulosSyncService();
    ArticulosSyncService(const ArticulosSyncService &) = delete;
    ArticulosSyncService &operator=(const ArticulosSyncService &) = delete;

    // The entry point: hands taskHandler to the scheduler's execute-task operation.
    void artSyncCallbackDispatcher();
    // One task run: opens its own SQLite connection (closed before the result), loads the
    // preference stores and the logger, checks the task's gate and runs its pass.
    QCoro::Task<bool> taskHandler(QString taskName, std::optional<Json> inputData);
    // Refuses later task runs, cancels the running passes and waits for every task run to end.
    QCoro::Task<> shutdown();

    // The background passes this entry point owns.
    ArtSyncCore &articles();
    VentaSyncCore &ventas();

    // The sales task's pass: the background sales pass (VentaSyncCore) unless tests give another.
    void setVentasRunner(VentasTaskRunner runner);

    // Tests: the notifications go here instead of the notification facility.
    void setNotificationSinkForTests(std::function<void(const Toast &)> sink);
    // Tests: the database of each task run (instead of the standard file).
    void setDatabaseFactoryForTests(std::function<std::shared_ptr<CorvaneErpBd>()> factory);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace corvane
