/*
 * Runs the real program as a separate process and checks its behaviour at the window, in the log,
 * in the settings file and by its exit code. The fixture gives each test its own X server and
 * profile; a test writes settings if it needs them, starts the program, waits for the window and
 * then acts on it. The first process started is the instance under test, and later ones play the
 * second start. Two helpers stand in for the surroundings: a TCP server that never answers plays
 * Firebird, and a private D-Bus daemon offers no notification service. Most waits poll with
 * generous limits, while separate clocks check speed.
 */
#include "program_under_test.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <csignal>

namespace corvane::test {
namespace {

// These texts must match the program's log lines exactly. Some tests also check that a line is
// absent, and such a check would go on passing unnoticed if the program's wording changed.
const QString kMigrated = QStringLiteral("Base de datos SQLite migrada correctamente.");
const QString kFirebirdUnreachable =
    QStringLiteral("No se pudo conectar a Firebird. Configura la conexión en Configuración → Base de datos");
// How the start-up's attach ended: cut short by the end of the program, or at its limit.
const QString kAttachCutShort =
    QStringLiteral("Error al conectar a Firebird: La base de datos Firebird se cerró antes de responder.");
// Stops before the time the message names, so it matches whatever the limit is. It is used only to
// show that the timeout did not happen.
const QString kAttachTimedOut = QStringLiteral("el servidor Firebird no respondió en");
const QString kNoNotifications =
    QStringLiteral("No se pudieron activar las notificaciones; el programa sigue sin ellas.");

// Each test: its own display server and a fresh profile; the program's processes are ended
// at the end of the test.
class WindowProcessTest : public ::testing::Test {
protected:
    // Missing tools skip the test instead of failing it. After a skip the test body doesn't run,
    // but TearDown does, with m_program still null and no processes in the list.
    void SetUp() override {
        if (m_display.name().isEmpty())
            GTEST_SKIP() << "Sin servidor X de pruebas: " << m_display.failure().toStdString();
        for (const char *tool : {"xdotool", "xwininfo"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " no está instalado";
        }
        m_program = std::make_unique<ProgramUnderTest>(m_display.name());
    }
    // Can run twice in one test, since the session bus test calls it itself; processes that have
    // already ended are passed over.
    void TearDown() override {
        for (auto &p : m_processes) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(10000))
                    p->kill();
                p->waitForFinished(2000);
            }
        }
    }
    // The fixture keeps the process. The list holds pointers, so a reference returned earlier
    // stays valid when another start makes the list grow.
    QProcess &start(const QStringList &arguments = {}) {
        m_processes.push_back(m_program->start(arguments));
        return *m_processes.back();
    }
    // The first instance with its window on screen.
    QString startAndWaitForWindow() {
        // Records a failure but doesn't stop the test; without a window the result is an empty
        // string, which callers have to check before using it.
        QProcess &first = start();
        EXPECT_TRUE(waitUntil([&] { return !m_program->programWindows().isEmpty(); }, 60000))
            << "no window; running: " << (first.state() == QProcess::Running)
            << "; console: " << m_program->consoleText().toStdString()
            << "; log: " << m_program->logText().toStdString();
        return m_program->programWindows().value(0);
    }
    bool logContains(const QString &text, int limitMs) {
        return waitUntil([&] { return m_program->logText().contains(text); }, limitMs);
    }

    // Destroyed in reverse order: first the processes, then the profile they write to, and last
    // the display they draw on.
    XDisplay m_display;
    std::unique_ptr<ProgramUnderTest> m_program;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(WindowProcessTest, FreshProfileShowsTheLoginWindowAndStartsOnSqlite) {
    const QString window = startAndWaitForWindow();
    ASSERT_FALSE(window.isEmpty());
    const QString info = m_program->run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    EXPECT_TRUE(info.contains(QStringLiteral("Width: 1080"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Height: 720"))) << info.toStdString();
    // Centred on the 1600 x 1000 screen.
    EXPECT_TRUE(info.contains(QStringLiteral("Absolute upper-left X:  260"))) << info.toStdString();
    // Half of what the window leaves free: (1000 - 720) / 2 = 140, and likewise (1600 - 1080) / 2
    // = 260 for X. The two spaces are part of xwininfo's format.
    EXPECT_TRUE(info.contains(QStringLiteral("Absolute upper-left Y:  140"))) << info.toStdString();
    EXPECT_TRUE(logContains(kMigrated, 30000)) << m_program->logText().toStdString();
    // Asked after the migration line has appeared, so the absence covers the start-up at least up
    // to that point.
    EXPECT_FALSE(m_program->logText().contains(kFirebirdUnreachable));
}

TEST_F(WindowProcessTest, SecondStartHandsOverExitsAndTheFirstWindowComesToTheFront) {
    const QString window = startAndWaitForWindow();
    ASSERT_FALSE(window.isEmpty());
    // Take the focus away from the program.
    const QString rootInfo = m_program->run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    // Takes the first word after the label: "Window id: 0x50d (the root window)" gives 0x50d.
    const QString root = rootInfo.section(QStringLiteral("Window id: "), 1).section(QLatin1Char(' '), 0, 0);
    m_program->run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), root});
    // Without this the window might still hold the focus, and the check after the second start
    // would pass though nothing had been raised.
    ASSERT_TRUE(waitUntil([&] { return m_program->focusedWindow() != window; }, 5000));

    // One round hands over arguments, with letters outside ASCII among them, and one hands over
    // none; both must bring the window forward.
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("--abrir"), QStringLiteral("ñandú")}, QStringList{}}) {
        QElapsedTimer clock;
        clock.start();
        QProcess &second = start(arguments);
        ASSERT_TRUE(second.waitForFinished(10000));
        // The wait above allows 10 s, so a slow hand-over fails here as slow, while one that hangs
        // fails there.
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(waitUntil([&] { return m_program->focusedWindow() == window; }, 5000))
            << "focused: " << m_program->focusedWindow().toStdString();
        // The same id and nothing else: the second start opened no window of its own and the first
        // wasn't recreated.
        EXPECT_EQ(m_program->programWindows(), QStringList{window});
        // Takes the focus away again, so that the next round also begins with the program in the
        // background.
        m_program->run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), root});
    }
    EXPECT_EQ(m_processes.front()->state(), QProcess::Running);
}

TEST_F(WindowProcessTest, GarbageOnTheSocketChangesNothing) {
    const QString window = startAndWaitForWindow();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(logContains(kMigrated, 30000));
    // Read once the migration is logged, so what the start-up wrote before that isn't mistaken for
    // an effect of the messages.
    const QString settingsBefore = m_program->settingsText();

    struct Message {
        const char *name;
        QByteArray bytes;
    };
    // 1 MiB is sixteen times the 64 KiB named in the log line expected below. The bytes may start
    // uninitialized because the loop sets each of them.
    QByteArray garbage(1024 * 1024, Qt::Uninitialized);
    for (char &c : garbage)
        c = char(QRandomGenerator::global()->bounded(256));
    // The three short messages are wrong in different ways: not an array, an array with something
    // other than text in it, and an array that never closes.
    const QList<Message> messages = {
        {"1 MiB of random bytes", garbage},
        {"a JSON object", QByteArrayLiteral("{\"args\":[\"x\"]}")},
        {"an array with a number", QByteArrayLiteral("[\"a\", 3]")},
        {"broken JSON", QByteArrayLiteral("[\"a\"")},
    };
    for (const Message &m : messages) {
        SCOPED_TRACE(m.name);
        QLocalSocket socket;
        socket.connectToServer(m_program->socketPath());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(m.bytes);
        socket.waitForBytesWritten(5000);
        // Data still waiting is written before the socket closes, which matters for the large
        // message: the wait above may return after only part of it has gone out.
        socket.disconnectFromServer();
        // The socket may already be disconnected, and waiting for it in that state is an error for
        // QLocalSocket.
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(5000);
    }
    ASSERT_TRUE(logContains(QStringLiteral("Mensaje de otra instancia ignorado: supera 64 KiB"), 10000));
    // Exactly three, one per short message. The random bytes are turned away for their size and
    // must not add a fourth.
    ASSERT_TRUE(waitUntil(
        [&] { return m_program->logText().count(QStringLiteral("no es una lista JSON de textos")) == 3; }, 10000))
        << m_program->logText().toStdString();
    EXPECT_EQ(m_processes.front()->state(), QProcess::Running);
    EXPECT_EQ(m_program->programWindows(), QStringList{window});
    EXPECT_EQ(m_program->settingsText(), settingsBefore);
    // The guard still works: a well-formed second start is handed over.
    QProcess &second = start();
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
}

// A Firebird server that accepts connections and never answers: an attach to it waits for its
// 8 s limit.
class FirebirdBlackHole {
public:
    FirebirdBlackHole() {
        // No port is given, so the system picks a free one and test runs side by side don't
        // collide.
        m_server.listen(QHostAddress::LocalHost);
        // Runs only while the test's event loop does, in practice inside waitUntil, so reached()
        // has to be polled that way. The system completes the TCP connection without it, and the
        // program sees a server that took the call.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                m_held.push_back(s);
        });
    }
    bool isListening() const { return m_server.isListening(); }
    bool reached() const { return !m_held.empty(); }
    // The program's settings of the Firebird mode against this server.
    QStringList settings() const {
        // Call this after listening has succeeded, because until then the port is 0.
        return {QStringLiteral("useSyncService=true"), QStringLiteral("hostFDB=127.0.0.1"),
                QStringLiteral("portFDB=%1").arg(m_server.serverPort()),
                QStringLiteral("pathFDB=/var/lib/firebird/corvane.fdb"), QStringLiteral("usernameFDB=SYSDBA")};
    }

private:
    QTcpServer m_server;
    // Plain pointers are enough: the sockets are children of m_server and are deleted with it.
    std::vector<QTcpSocket *> m_held;
};

// The window keeps answering input while the attach is pending.
TEST_F(WindowProcessTest, FirebirdModeStaysResponsiveWhileTheAttachIsPending) {
    FirebirdBlackHole blackHole;
    ASSERT_TRUE(blackHole.isListening());
    m_program->writeSettings(blackHole.settings());
    const QString window = startAndWaitForWindow();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return blackHole.reached(); }, 30000)) << "the attach never reached the server";
    // If the attach had already given up, the click below would prove nothing about a pending one.
    ASSERT_FALSE(m_program->logText().contains(kFirebirdUnreachable));

    // The theme toggle (top left) answers: the choice reaches the settings file.
    QElapsedTimer clock;
    // The measured time includes running xdotool. One second is far below the 8 s limit, so a
    // window blocked by the attach could not answer in time.
    clock.start();
    // Coordinates count from the window's corner, so the click doesn't depend on where the window
    // is placed.
    m_program->run(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("34"),
                    QStringLiteral("30"), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return m_program->settingsText().contains(QStringLiteral("modeDark=true")); }, 5000));
    EXPECT_LT(clock.elapsed(), 1000);
    // The other half of the proof: the warning is still missing after the click was answered, so
    // both happened during the attach.
    EXPECT_FALSE(m_program->logText().contains(kFirebirdUnreachable)) << "the attach was no longer pending";

    // Then the attach gives up with the start-up's warning; the program goes on.
    EXPECT_TRUE(logContains(kFirebirdUnreachable, 30000)) << m_program->logText().toStdString();
    EXPECT_EQ(m_processes.front()->state(), QProcess::Running);
    EXPECT_FALSE(m_program->logText().contains(kMigrated)); // the periodic start-up is SQLite's only
}

// A quit asked for by the system (SIGTERM from a session manager, SIGINT from a terminal) while
// the start-up's attach is pending ends the program in order and at once: the attach is cut
// short by the quit, not left to its 8 s limit, and the program exits normally.
class WindowTerminationTest : public WindowProcessTest, public ::testing::WithParamInterface<int> {};

// The parameter is the signal number, and the body runs once for each signal in the list below.
TEST_P(WindowTerminationTest, PendingFirebirdAttachDoesNotHoldTheQuit) {
    FirebirdBlackHole blackHole;
    ASSERT_TRUE(blackHole.isListening());
    m_program->writeSettings(blackHole.settings());
    const QString window = startAndWaitForWindow();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return blackHole.reached(); }, 30000)) << "the attach never reached the server";
    QProcess &program = *m_processes.front();
    ASSERT_FALSE(m_program->logText().contains(kAttachTimedOut)) << "the attach was no longer pending";

    ASSERT_EQ(::kill(pid_t(program.processId()), GetParam()), 0);
    // The long limit is just a safety net. Whether the attach was cut short or ran out is read
    // from the log afterwards, not from the time taken.
    ASSERT_TRUE(program.waitForFinished(60000)) << "still running: " << m_program->logText().toStdString();
    // A process that dies from the signal itself is reported as CrashExit, so this shows that the
    // program handled the signal and left by its own way out.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // Read once after the program has ended, so the three checks look at the same final text.
    const QString log = m_program->logText();
    EXPECT_TRUE(log.contains(kAttachCutShort)) << log.toStdString();
    EXPECT_FALSE(log.contains(kAttachTimedOut)) << log.toStdString();
    EXPECT_FALSE(log.contains(kFirebirdUnreachable)) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowTerminationTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Ends the test's name with Sigterm or Sigint instead of an index;
                             // GoogleTest accepts only letters, digits and underscores here.
                             return std::string(info.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

TEST_F(WindowProcessTest, SessionBusWithoutNotificationServiceStartsWithAWarning) {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon no está instalado";
    // A private bus that knows no services at all.
    const QString config = m_program->profile() + QStringLiteral("/bus.conf");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The socket goes into the profile folder, away from the user's own bus. No service folders
    // are listed, so the daemon can't start a notification service on demand.
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(m_program->profile())
                   .toUtf8());
    // Writes out what is still buffered, since the daemon reads the file as soon as it starts.
    file.close();
    QProcess bus;
    // With --nofork the daemon stays this child process and can be ended below; its address comes
    // on standard output.
    bus.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
    QByteArray address;
    ASSERT_TRUE(waitUntil(
        [&] {
            address += bus.readAllStandardOutput();
            return address.contains('\n');
        },
        10000));
    // Must come before the start, because a process gets its environment when it is launched. It
    // replaces the address that leads nowhere.
    m_program->environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address.trimmed()));

    const QString window = startAndWaitForWindow();
    EXPECT_FALSE(window.isEmpty());
    EXPECT_TRUE(logContains(kNoNotifications, 30000)) << m_program->logText().toStdString();
    EXPECT_TRUE(logContains(kMigrated, 30000));
    // The bus is local to this test and would be gone before the fixture's own TearDown, so the
    // program is ended first, while its bus still runs. Clearing the list leaves nothing for the
    // second call.
    TearDown();
    m_processes.clear();
    bus.terminate();
    bus.waitForFinished(5000);
}

} // namespace
} // namespace corvane::test
