/*
 * Checks that export toasts travel from AppNotificationsService through DbusToastNotifier to a
 * notification service on a private D-Bus daemon, and that failures come back as results or logged
 * warnings. The usual path installs a notifier with setNotifierForTests, runs init() and then
 * shows toasts, while a recording server keeps each notice for inspection. The installed notifier,
 * the log history and the base directory are process-wide, so the fixture clears or resets them
 * around each test. Tests that need a daemon skip themselves when it gives no address.
 */
#include "core/notifications/dbus_toast_notifier_nix.h"

#include "core/log/app_logger.h"
#include "core/notifications/app_notifications_service.h"
#include "core/paths/app_paths.h"
#include "support/private_dbus_nix.h"
#include "support/temp_dir.h"

#include <QDBusConnection>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <vector>

namespace corvane {

namespace {

using test::PrivateBus;
using test::RecordingNotificationServer;

// The recording service answers on this process's own event loop, which a loaded machine can
// hold up for seconds: the calls wait as long as that takes. No test here is about the
// notifier's own call limit.
constexpr int kPatientCallMs = 120000;

// Filters on both key and level, so entries logged by other components cannot upset the exact
// counts and texts the tests compare.
QStringList warnings() {
    QStringList lines;
    for (const LogEntry &e : AppLogger::instance().history()) {
        if (e.key == QLatin1String("AppNotificationsService") && e.level == LogLevel::warning)
            lines.append(e.message);
    }
    return lines;
}

class DbusToastTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLogger::instance().clearHistory();
        AppPaths::setBaseDirForTests(m_dir.path());
    }
    // Both settings outlive the fixture object. Without this reset a later test would inherit a
    // notifier tied to a bus that is gone and a base directory already deleted.
    void TearDown() override {
        AppNotificationsService::setNotifierForTests(nullptr);
        AppPaths::setBaseDirForTests({});
    }
    test::TempDir m_dir;
};

TEST_F(DbusToastTest, ExportToastsReachTheDesktopServiceWithReplaceIds) {
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not available";
    RecordingNotificationServer server;
    ASSERT_TRUE(bus.serve(&server));
    // The notifier gets the private bus address explicitly, so the toasts never show up on the
    // desktop of whoever runs the tests. It must be installed before init(), which is the call
    // that sets it up.
    AppNotificationsService::setNotifierForTests(std::make_unique<DbusToastNotifier>(bus.address(), kPatientCallMs));

    QCoro::waitFor(AppNotificationsService::init());
    ASSERT_TRUE(AppNotificationsService::isInitialised());
    EXPECT_TRUE(QCoro::waitFor(AppNotificationsService::showIndeterminateProgress()));
    EXPECT_TRUE(QCoro::waitFor(AppNotificationsService::showProgress("Progreso: 40%", 40)));
    // The omitted first argument is the body, which falls back to the default text checked below;
    // the second argument becomes the summary.
    EXPECT_TRUE(QCoro::waitFor(AppNotificationsService::completeProgress(std::nullopt, "Exportación terminada")));

    ASSERT_EQ(server.notices.size(), 3u);
    const auto &n = server.notices;
    EXPECT_EQ(n[0].appName, "Corvane ERP");
    EXPECT_EQ(n[0].summary, "Exportando artículos a Excel");
    EXPECT_EQ(n[0].body, "Preparando exportación...");
    // Zero means the notice replaces nothing, so the service opens a new toast. The later two must
    // carry the id given to this one.
    EXPECT_EQ(n[0].replacesId, 0u);
    // A toast without a known percentage carries no value hint at all, rather than a hint of 0.
    EXPECT_FALSE(n[0].hints.contains("value"));
    EXPECT_EQ(n[0].actions, (QStringList{"default", "Abrir Notificación"}));

    EXPECT_EQ(n[1].summary, "Exportando artículos a Excel");
    EXPECT_EQ(n[1].body, "Progreso: 40%");
    EXPECT_EQ(n[1].replacesId, n[0].id); // the same toast, updated
    EXPECT_EQ(n[1].hints.value("value").toInt(), 40);

    EXPECT_EQ(n[2].summary, "Exportación terminada");
    EXPECT_EQ(n[2].body, "All items are up to date");
    EXPECT_EQ(n[2].replacesId, n[0].id);
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(DbusToastTest, RefusedToastIsAWarning) {
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not available";
    RecordingNotificationServer server;
    ASSERT_TRUE(bus.serve(&server));
    AppNotificationsService::setNotifierForTests(std::make_unique<DbusToastNotifier>(bus.address(), kPatientCallMs));
    QCoro::waitFor(AppNotificationsService::init());
    ASSERT_TRUE(AppNotificationsService::isInitialised()) << warnings().join(QLatin1Char('\n')).toStdString();
    // Set only after init() has succeeded, so the false result below comes from the toast itself
    // and not from a service that never started.
    server.refuse = true;
    EXPECT_FALSE(QCoro::waitFor(AppNotificationsService::showIndeterminateProgress()));
    EXPECT_EQ(warnings(), QStringList{"No se pudo mostrar la notificación \"Exportando artículos a Excel\": "
                                      "El servicio de notificaciones rechazó el aviso: demasiados avisos"});
}

TEST_F(DbusToastTest, BusWithoutNotificationServiceFailsAtInitialise) {
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not available";
    DbusToastNotifier notifier(bus.address());
    // Calls the notifier directly because ToastResult carries the error text, while the service
    // returns only a bool and logs the rest.
    const ToastResult r = QCoro::waitFor(notifier.initialise({}));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("El servicio de notificaciones del escritorio no está disponible: "))
        << r.error.toStdString();
    // A failed initialise leaves the notifier unusable: show() reports its own fixed error instead
    // of repeating the connection error.
    const ToastResult shown = QCoro::waitFor(notifier.show(Toast{1001, "t", "b", std::nullopt}));
    EXPECT_FALSE(shown.ok);
    EXPECT_EQ(shown.error, "Las notificaciones no están inicializadas.");
}

// Restores the environment variables a test changes.
class ScopedEnv {
public:
    // Remembers whether each variable was set apart from its value, so one that was set but empty
    // comes back empty rather than unset. Only the name pointers are stored, so callers must pass
    // strings that outlive the object, such as literals.
    explicit ScopedEnv(std::initializer_list<const char *> names) {
        for (const char *n : names)
            m_saved.push_back({n, qEnvironmentVariableIsSet(n), qgetenv(n)});
    }
    ~ScopedEnv() {
        for (const auto &[name, set, value] : m_saved) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

private:
    std::vector<std::tuple<const char *, bool, QByteArray>> m_saved;
};

TEST_F(DbusToastTest, NoSessionBusFailsCleanlyAndTheProgramGoesOn) {
    test::TempDir runtime;
    ScopedEnv env({"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "DISPLAY"});
    const QString missing = "unix:path=" + runtime.file("no-bus");
    // Covers two ways to have no bus: no address given while the environment names none, and an
    // explicit address whose socket does not exist.
    for (const QString &address : {QString(), missing}) {
        AppLogger::instance().clearHistory();
        // All three variables matter for the empty address: the D-Bus library can find a session
        // bus by its address variable, by a socket in the runtime directory, or by autolaunch
        // through the display.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        AppNotificationsService::setNotifierForTests(std::make_unique<DbusToastNotifier>(address));

        QCoro::waitFor(AppNotificationsService::init());
        EXPECT_FALSE(AppNotificationsService::isInitialised());
        const QStringList logged = warnings();
        // Must stop here on a wrong count, since the next check indexes the first entry.
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged[0].startsWith("No se pudieron activar las notificaciones; el programa sigue sin ellas. "
                                         "No hay bus de sesión D-Bus para las notificaciones: "))
            << logged[0].toStdString();
        EXPECT_FALSE(QCoro::waitFor(AppNotificationsService::showProgress("Progreso: 5%", 5)));
        EXPECT_FALSE(QCoro::waitFor(AppNotificationsService::completeProgress(std::nullopt, "Fin")));
        EXPECT_EQ(warnings().size(), 1); // the toasts themselves are silent no-ops
    }
}

} // namespace
} // namespace corvane
