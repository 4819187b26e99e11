#pragma once

#include "core/async/pauses.h"
#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <optional>

// Helpers of the screenshot tools: a throw-away profile, waiting for a screen to settle, and
// writing a widget as a PNG.
namespace corvane::test {

// The throw-away profile of a screenshot tool. Made before the QApplication, it sets what the
// application reads at its start (the secret phrase, the settings file); begin() does the rest.
class ScreenToolProfile {
public:
    ScreenToolProfile() {
        if (qEnvironmentVariableIsEmpty("CORVANE_SECRET_PHRASE"))
            qputenv("CORVANE_SECRET_PHRASE", "screens-only phrase");
        qputenv("CORVANE_SETTINGS_FILE", m_dir.filePath(QStringLiteral("settings.ini")).toLocal8Bit());
    }

    // The folder the tool writes to (its one argument, made when missing), with the profile's
    // paths, preferences and a quiet console set up and every pause at zero; none after the
    // usage line when the argument is missing.
    std::optional<QString> begin(int argc, char **argv, const char *tool) {
        if (argc < 2) {
            std::fprintf(stderr, "uso: %s <carpeta>\n", tool);
            return std::nullopt;
        }
        const QString folder = QString::fromLocal8Bit(argv[1]);
        QDir().mkpath(folder);
        AppPaths::setBaseDirForTests(m_dir.path());
        AppLogger::instance().setConsoleEnabled(false);
        Preferences::init();
        Configuration::init();
        Pauses::setScaleForTests(0);
        return folder;
    }

private:
    QTemporaryDir m_dir;
};

// Runs the event loop until `done` holds or `limitMs` pass, then lets the last paints through.
inline void settle(const std::function<bool()> &done, int limitMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    } while (!done() && clock.elapsed() < limitMs);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Writes `widget` as <folder>/<name>.png and says so on the console.
inline bool save(QWidget &widget, const QString &folder, const QString &name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool ok = widget.grab().save(path);
    std::printf("%s %s\n", ok ? "escrito" : "FALLÓ", qPrintable(path));
    return ok;
}

} // namespace corvane::test
