#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <functional>

// Helpers of the screenshot tools: wait for a screen to settle, and write a widget as a PNG.
namespace corvane::test {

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
