#include "core/log/logging_setup.h"

#include "core/log/app_logger.h"
#include "core/log/file_talker_observer.h"

#include <QCoreApplication>
#include <QPointer>

#include <cstdio>
#include <cstring>

namespace corvane {

namespace {

struct LoggingState {
    bool initialised = false;
    QPointer<FileTalkerObserver> writer;
    QtMessageHandler previousHandler = nullptr;
};

LoggingState &state() {
    static LoggingState s;
    return s;
}

void printToConsole(const char *text) {
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void passOn(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (QtMessageHandler previous = state().previousHandler)
        previous(type, context, message);
    else
        printToConsole(message.toLocal8Bit().constData());
}

// The error hook. A message raised while an entry is being handled (by the writer, the console
// or a listener) is passed on instead of reported, so the logger never feeds on itself.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    thread_local bool reporting = false;
    if ((type != QtCriticalMsg && type != QtFatalMsg) || reporting) {
        passOn(type, context, message);
        return;
    }
    reporting = true;
    QString text = message;
    if (context.category && std::strcmp(context.category, "default") != 0)
        text = QStringLiteral("%1: %2").arg(QString::fromUtf8(context.category), message);
    if (context.file && context.line > 0)
        text += QStringLiteral(" (%1:%2)").arg(QString::fromUtf8(context.file)).arg(context.line);
    AppLogger::instance().reportError(text);
    reporting = false;
    if (type == QtFatalMsg) {
        // The program ends right after this: the entry's console line and the file are
        // flushed, and the previous handler still prints the message.
        std::fflush(stdout);
        passOn(type, context, message);
    }
}

} // namespace

bool initLogging() {
    LoggingState &s = state();
    if (s.initialised) {
        printToConsole("initLogging: el registro ya estaba iniciado; se conserva el primero");
        return false;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        printToConsole("initLogging: no hay objeto de aplicación; el registro no se inició");
        return false;
    }
    AppLogger &logger = AppLogger::instance();
    logger.setConsoleEnabled(true);
    auto *writer = new FileTalkerObserver(app);
    logger.setObserver(writer);
    s.writer = writer;
    s.previousHandler = qInstallMessageHandler(messageHandler);
    s.initialised = true;
    return true;
}

FileTalkerObserver *loggingWriter() {
    return state().writer.data();
}

void shutdownLogging() {
    LoggingState &s = state();
    if (!s.initialised)
        return;
    qInstallMessageHandler(s.previousHandler);
    s.previousHandler = nullptr;
    delete s.writer.data(); // flushes and leaves the logger
    s.writer.clear();
    s.initialised = false;
}

} // namespace corvane
