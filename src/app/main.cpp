// Corvane Local: the desktop synchroniser of a shop's ERP and its Corvane e-commerce platform.
#include "app/app_start.h"
#include "app/single_instance.h"
#include "app/termination_signals.h"
#include "core/log/logging_setup.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "store/firebird/firebird_worker.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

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
    corvane::initLogging();

    corvane::AppStart start(instance);
    corvane::TerminationSignals termination;
    const int code = QApplication::exec();
    corvane::shutdownLogging();
    // The program's own work has ended (stores closed, log written). A Firebird attach cut
    // short may still hold its worker thread inside the driver, where it could wake into
    // objects that the static destructors free: end without them.
    if (corvane::FirebirdWorker::liveCount() > 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
