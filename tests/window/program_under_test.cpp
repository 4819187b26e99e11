/*
 * Gives window tests a private X server and runs the program against it, watching it from outside
 * through command-line X tools and one raw xcb message. XDisplay launches Xvfb and publishes a
 * display name only after the server has been checked. ProgramUnderTest takes that name, builds an
 * environment around its own temporary directory and starts processes in it. The queries then read
 * the files left in that directory or parse what xdotool and xwininfo print. waitUntil needs a
 * QCoreApplication, since it pumps the event loop between polls.
 */
#include "program_under_test.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <cstring>

namespace corvane::test {

// The condition is tested before the clock, so it runs at least once even with a limit of 0, and
// one that comes true during the last sleep still counts. Time spent inside `done` counts too, so
// a slow condition can overrun the limit.
bool waitUntil(const std::function<bool()> &done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        // Processing events lets QProcess objects notice output and exits while `done` polls them.
        // It returns early when nothing is pending, and the sleep keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

XDisplay::XDisplay() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_failure = QStringLiteral("Xvfb no está instalado (paquete xvfb)");
        return;
    }
    // The display counts once a client reached it while this server runs; otherwise a new
    // server is started.
    for (int attempt = 0; attempt < 5 && m_name.isEmpty(); ++attempt) {
        // Does nothing on the first pass. Later it ends a server that failed its check, because a
        // QProcess cannot be started again while it runs. A failure text from an earlier attempt
        // stays after a success, so an empty name, not the text, marks failure.
        stop();
        start(xvfb);
    }
}

void XDisplay::start(const QString &xvfb) {
    // The server picks a free display and prints its number. Without -noreset it starts over
    // whenever its last client leaves and refuses connections meanwhile, so a program that
    // connects just as an xdotool query ends cannot open its display.
    m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                          QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1600x1000x24"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray out;
    waitUntil(
        [&] {
            out += m_server.readAllStandardOutput();
            // The newline shows that the number is complete: a lone "1" could be the first half of
            // "12". A server that exits ends the wait early.
            return out.contains('\n') || m_server.state() == QProcess::NotRunning;
        },
        60000);
    const QByteArray number = out.trimmed();
    // Reached with no number both when the server exited and when the time ran out.
    if (number.isEmpty()) {
        m_failure = QStringLiteral("Xvfb no arrancó: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        return;
    }
    // Output "99\n" becomes ":99".
    const QString name = QStringLiteral(":") + QString::fromLatin1(number);
    if (!serves(name)) {
        m_failure =
            QStringLiteral("Xvfb no atiende %1: ").arg(name) + QString::fromLocal8Bit(m_server.readAllStandardError());
        return;
    }
    m_name = name;
}

// A short xdotool query acts as the test client. Where xdotool is missing, only the state of the
// server process decides.
bool XDisplay::serves(const QString &name) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!xdotool.isEmpty()) {
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name);
        client.setProcessEnvironment(env);
        client.start(xdotool, {QStringLiteral("getdisplaygeometry")});
        if (!client.waitForFinished(60000) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
            return false;
    }
    return m_server.state() == QProcess::Running;
}

void XDisplay::stop() {
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        // Collects the process after kill(), and returns at once if terminate() was enough.
        m_server.waitForFinished(2000);
    }
}

XDisplay::~XDisplay() {
    stop();
}

ProgramUnderTest::ProgramUnderTest(const QString &display)
    : m_display(display)
    , m_env(QProcessEnvironment::systemEnvironment()) {
    QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
    QDir(m_dir.path()).mkpath(QStringLiteral("base"));
    // The XDG rules require a runtime directory that only its owner can access (mode 0700).
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_env.insert(QStringLiteral("DISPLAY"), display);
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    m_env.insert(QStringLiteral("CORVANE_SETTINGS_FILE"), settingsFile());
    m_env.insert(QStringLiteral("CORVANE_BASE_DIR"), m_dir.filePath(QStringLiteral("base")));
    m_env.insert(QStringLiteral("CORVANE_SECRET_PHRASE"), QStringLiteral("test-only phrase of the window tests"));
    m_env.insert(QStringLiteral("CORVANE_PROBE_HOST"), QStringLiteral("localhost"));
    // Nothing here creates this socket, so connecting fails instead of reaching the session bus of
    // whoever runs the tests.
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + m_dir.filePath("no-bus"));
}

ProgramUnderTest::~ProgramUnderTest() = default;

// Replaces the whole file. Lines are written as given: {"userId=7"} yields "[General]", then
// "userId=7".
void ProgramUnderTest::writeSettings(const QStringList &lines) {
    QFile file(settingsFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write((QStringLiteral("[General]\n") + lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// The caller owns the process and must let go of it before this object, whose temporary directory
// it uses. If the launch fails, the result is still non-null, with state NotRunning.
std::unique_ptr<QProcess> ProgramUnderTest::start(const QStringList &arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Append lets several instances share one console file. With the channels merged, standard
    // error lands there as well.
    process->setStandardOutputFile(m_dir.filePath(QStringLiteral("console.txt")), QIODevice::Append);
    process->start(QStringLiteral(CORVANE_LOCAL_EXE), arguments);
    process->waitForStarted(10000);
    return process;
}

// A file that does not exist yet reads as an empty string, so this can be polled.
QString ProgramUnderTest::logText() const {
    const QString path =
        m_dir.filePath(QStringLiteral("base/CorvaneErp/talker-") +
                       QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log"));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString ProgramUnderTest::consoleText() const {
    QFile file(m_dir.filePath(QStringLiteral("console.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

QString ProgramUnderTest::settingsText() const {
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The tool gets the system environment with just DISPLAY replaced, not the program's own. Its
// standard error is left out of the result, and after ten seconds whatever it has printed so far
// is returned.
QString ProgramUnderTest::run(const QString &program, const QStringList &arguments, int *exitCode) const {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    tool.waitForFinished(10000);
    if (exitCode)
        *exitCode = tool.exitCode();
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

QStringList ProgramUnderTest::programWindows() const {
    const QString out = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                        QStringLiteral("--name"), QStringLiteral("^Corvane Local$")});
    // Splitting an empty string would give a list with one empty entry, which would look like a
    // window.
    return out.isEmpty() ? QStringList{} : out.split(QLatin1Char('\n'));
}

QString ProgramUnderTest::focusedWindow() const {
    // With -f xdotool reports the window that holds the focus itself, without climbing to a parent
    // it takes for the top-level one.
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")});
}

bool ProgramUnderTest::requestClose(const QString &window) const {
    xcb_connection_t *c = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
    // xcb reports a failed connection through an object in an error state, which still has to be
    // disconnected.
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return false;
    }
    auto atom = [c](const char *name) {
        // The 0 asks the server to create the atom if it is missing. The reply belongs to the
        // caller, and free() accepts null.
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    // Expects the decimal ids xdotool prints; text with a 0x prefix would convert to 0.
    event.window = window.toUInt();
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, and waited for: the server drops a request still unread when its client
    // disconnects, so an event merely flushed before xcb_disconnect may never be delivered.
    const xcb_void_cookie_t sent =
        xcb_send_event_checked(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_generic_error_t *error = xcb_request_check(c, sent);
    // True means the server accepted the event, not that the window has closed, so callers wait
    // for the effect separately. A window that no longer exists gives false.
    const bool delivered = error == nullptr;
    free(error);
    xcb_disconnect(c);
    return delivered;
}

QStringList ProgramUnderTest::visibleProgramWindows() const {
    const QString out =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--classname"), QStringLiteral("corvane_local")});
    return out.isEmpty() ? QStringList{} : out.split(QLatin1Char('\n'));
}

// Reads lines such as "Width: 800". A field that is absent counts as 0, so a window that has
// vanished gives an empty rectangle, which chooseFromTrayMenu uses to pass over it.
QRect ProgramUnderTest::geometry(const QString &window) const {
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    auto field = [&](const char *name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

} // namespace corvane::test
