/*
 * Checks that DbusKeepAwake asks a screen saver service on a private D-Bus daemon to stay
 * inactive, gives that request back, and turns failures into warnings. hold() sends Inhibit and
 * keeps the returned cookie, and release() hands it over with UnInhibit. The recording service
 * lists the calls it accepted, so the tests compare the exact traffic as well as isHeld().
 */
#include "core/power/dbus_keep_awake_nix.h"

#include "core/log/app_logger.h"
#include "support/private_dbus_nix.h"
#include "support/temp_dir.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::PrivateBus;
using test::RecordingScreenSaver;

constexpr int kPatientCallMs = 120000; // the stand-in answers on this busy process's event loop

QStringList warnings() {
    QStringList lines;
    for (const LogEntry &e : AppLogger::instance().history())
        if (e.key == QLatin1String("KeepAwake") && e.level == LogLevel::warning)
            lines.append(e.message);
    return lines;
}

class DbusKeepAwakeTest : public ::testing::Test {
protected:
    void SetUp() override { AppLogger::instance().clearHistory(); }
};

// One hold gives one Inhibit; its cookie goes back with UnInhibit; repeats change nothing.
TEST_F(DbusKeepAwakeTest, HoldAndReleaseTheScreenSaver) {
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not available";
    RecordingScreenSaver saver;
    ASSERT_TRUE(bus.serve(&saver));
    DbusKeepAwake keepAwake(bus.address(), kPatientCallMs);

    EXPECT_TRUE(QCoro::waitFor(keepAwake.hold(QStringLiteral("Exportando artículos a Excel"))));
    EXPECT_TRUE(keepAwake.isHeld());
    // A second hold reports success but sends nothing, so the first reason stays in force and its
    // text is the only one recorded.
    EXPECT_TRUE(QCoro::waitFor(keepAwake.hold(QStringLiteral("otra vez"))));
    QCoro::waitFor(keepAwake.release());
    EXPECT_FALSE(keepAwake.isHeld());
    // Nothing is held any more, so this must not send the old cookie a second time.
    QCoro::waitFor(keepAwake.release());

    // The cookie 701 that Inhibit returned has to come back unchanged in UnInhibit, since it
    // identifies the request to end.
    EXPECT_EQ(saver.calls, (QStringList{"Inhibit:Corvane Local:Exportando artículos a Excel=701", "UnInhibit:701"}));
    EXPECT_TRUE(saver.held.isEmpty());
    EXPECT_TRUE(warnings().isEmpty());
}

// A refusal or a missing service is a warning; nothing is held and a release sends nothing.
TEST_F(DbusKeepAwakeTest, RefusalIsAWarning) {
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not available";
    RecordingScreenSaver saver;
    saver.refuse = true;
    ASSERT_TRUE(bus.serve(&saver));
    DbusKeepAwake refused(bus.address(), kPatientCallMs);
    EXPECT_FALSE(QCoro::waitFor(refused.hold(QStringLiteral("x"))));
    EXPECT_FALSE(refused.isHeld());
    QCoro::waitFor(refused.release());
    EXPECT_TRUE(saver.calls.isEmpty());

    test::TempDir dir;
    // The socket path lies in a fresh temporary folder, so connecting fails before there is any
    // service to ask. This object is separate from the refused one, which did reach its bus.
    DbusKeepAwake noBus(QStringLiteral("unix:path=") + dir.file(QStringLiteral("no-bus")), kPatientCallMs);
    EXPECT_FALSE(QCoro::waitFor(noBus.hold(QStringLiteral("x"))));

    const QStringList logged = warnings();
    // One warning per failed hold, in the order of the calls; the release after the refusal adds
    // none.
    ASSERT_EQ(logged.size(), 2);
    EXPECT_EQ(logged[0], "No se pudo mantener la pantalla encendida: sin protector de pantalla");
    EXPECT_TRUE(logged[1].startsWith("No se pudo mantener la pantalla encendida: no hay bus de sesión D-Bus."))
        << logged[1].toStdString();
}

} // namespace
} // namespace corvane
