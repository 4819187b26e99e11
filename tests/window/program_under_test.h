#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::test {

// An Xvfb display of the test's own (the number chosen by the server). Stopped on destruction.
class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    // Empty when Xvfb is not installed or did not start.
    QString name() const { return m_name; }
    QString failure() const { return m_failure; }

private:
    void start(const QString &xvfb);
    bool serves(const QString &name);
    void stop();

    QProcess m_server;
    QString m_name;
    QString m_failure;
};

// The program on a fresh profile: its own settings file, program folder and per-user runtime
// folder, the display given, no session bus unless one is given, the connectivity probe on
// loopback.
class ProgramUnderTest {
public:
    explicit ProgramUnderTest(const QString &display);
    ~ProgramUnderTest();

    QString profile() const { return m_dir.path(); }
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
    QString runtimeDir() const { return m_dir.filePath(QStringLiteral("runtime")); }
    QString socketPath() const { return runtimeDir() + QStringLiteral("/CorvaneLocalInstanceUniqueKey2025"); }
    QProcessEnvironment &environment() { return m_env; }
    // Writes settings before the start ([General] keys of the INI file).
    void writeSettings(const QStringList &lines);

    // Starts one instance; `arguments` are handed over when another runs.
    std::unique_ptr<QProcess> start(const QStringList &arguments = {});
    // The day's log file, read now.
    QString logText() const;
    QString settingsText() const;
    // What the program's processes wrote to their standard output and error.
    QString consoleText() const;

    // Helpers of the X tools; each answers the trimmed standard output.
    QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr) const;
    // The visible windows titled "Corvane Local".
    QStringList programWindows() const;
    QString focusedWindow() const;
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    bool requestClose(const QString &window) const;
    // The visible windows of the program whatever their title (its pop-up menus too).
    QStringList visibleProgramWindows() const;
    // The geometry of a window on the screen.
    QRect geometry(const QString &window) const;

private:
    QTemporaryDir m_dir;
    QString m_display;
    QProcessEnvironment m_env;
};

// Runs the event loop until `done` holds or `limitMs` passed (a safety net, not a measure).
bool waitUntil(const std::function<bool()> &done, int limitMs);

} // namespace corvane::test
