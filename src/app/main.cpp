// Corvane Local: the desktop synchroniser of a shop's ERP and its Corvane e-commerce platform.
#include "app/app_start.h"
#include "app/single_instance.h"
#include "core/log/logging_setup.h"
#include "core/notifications/app_notifications_service.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"

#include <QApplication>
#include <QCoro/QCoroTask>

#include <memory>

namespace {

// Completes the notifications set-up on the event loop before the window exists; a failure
// inside is logged by the service and start-up goes on without toasts.
void initNotifications() {
    QEventLoop loop;
    bool done = false;
    auto run = [](bool *flag, QEventLoop *l) -> QCoro::Task<void> {
        co_await corvane::AppNotificationsService::init();
        *flag = true;
        l->quit();
    };
    auto task = run(&done, &loop);
    if (!done)
        loop.exec();
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane Local"));
    QApplication::setApplicationDisplayName(QStringLiteral("Corvane Local"));

    // A later start only hands its arguments over, so it checks first and touches nothing else.
    corvane::SingleInstance instance;
    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst(); // the program's own path
    if (!instance.claim(arguments))
        return 0;

    corvane::Preferences::init();
    corvane::Configuration::init();
    // The log first, so that a failing notification set-up leaves its warning in the day's file.
    corvane::initLogging();
    initNotifications();

    corvane::AppStart start(instance);
    const int code = QApplication::exec();
    corvane::shutdownLogging();
    return code;
}
