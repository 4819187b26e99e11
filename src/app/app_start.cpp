#include "app/app_start.h"

#include "app/single_instance.h"
#include "core/log/app_logger.h"
#include "core/notifications/app_notifications_service.h"
#include "core/preferences/configuration.h"
#include "state/app_context.h"
#include "sync/job/start_detached.h"
#include "ui/shell/root_window.h"
#include "ui/theme/app_theme.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace corvane {

namespace {

// Waits for the end of the program's work before the application object goes, at most 10 s.
void runToEnd(QCoro::Task<void> task) {
    QEventLoop loop;
    bool done = false;
    auto finish = [](QCoro::Task<void> t, bool *flag, QEventLoop *l) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
        }
        *flag = true;
        l->quit();
    };
    auto runner = finish(std::move(task), &done, &loop);
    if (!done) {
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// A failure inside the notifications set-up is logged by the service; start-up goes on
// without toasts.
QCoro::Task<void> notificationsThenStartUp(QPointer<AppContext> context) {
    co_await AppNotificationsService::init();
    if (context)
        co_await context->startUp();
}

} // namespace

AppStart::AppStart(SingleInstance &instance, QObject *parent)
    : QObject(parent)
    , m_context(std::make_unique<AppContext>()) {
    AppTheme::instance().apply(Configuration::modeDark());
    m_window = std::make_unique<RootWindow>(*m_context);
    RootWindow *window = m_window.get();
    AppContext *context = m_context.get();
    connect(&instance, &SingleInstance::argumentsReceived, window, [window] { window->bringToFront(); });
    // The notifications set-up waits on the desktop's notification service (a round trip over
    // the session bus, longer when the bus first starts the service): after the first frame, so
    // the window never waits for it, and before the start-up, whose passes may show toasts.
    connect(window, &RootWindow::firstFrameShown, context,
            [context] { startDetached(notificationsThenStartUp(context), QStringLiteral("StartUp")); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_shutDown)
            return;
        m_shutDown = true;
        runToEnd(m_context->shutdown());
    });
    window->centre();
    window->show();
    window->activateWindow();
}

AppStart::~AppStart() = default;

} // namespace corvane
