/*
 * Collects log entries from any thread and delivers them on the logger's own thread. The
 * convenience functions and the report methods build a LogEntry and pass it to logEntry, which
 * stamps the time and, if needed, queues the entry to the right thread. There handle gives it to
 * the observer, the bounded history, the console and the entryAdded signal, in that order. The
 * history has no lock here, so its readers belong on the logger's thread too.
 */
#include "core/log/app_logger.h"

#include "core/log/log_line.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <variant>

namespace corvane {

QString logLevelName(std::optional<LogLevel> level) {
    if (!level)
        return QStringLiteral("UNKNOWN");
    switch (*level) {
    case LogLevel::critical:
        return QStringLiteral("CRITICAL");
    case LogLevel::error:
        return QStringLiteral("ERROR");
    case LogLevel::warning:
        return QStringLiteral("WARNING");
    case LogLevel::info:
        return QStringLiteral("INFO");
    case LogLevel::debug:
        return QStringLiteral("DEBUG");
    case LogLevel::verbose:
        return QStringLiteral("VERBOSE");
    }
    // Reached when the level holds a number outside the enumerators.
    return QStringLiteral("UNKNOWN");
}

AppLogger::AppLogger() {
    // Lets Qt carry LogEntry through queued signal connections.
    qRegisterMetaType<corvane::LogEntry>();
    // The first use may come from a worker thread, whose event loop could end early; moving to the
    // application's thread keeps queued entries deliverable. Without an application object the
    // logger stays in the thread that created it.
    if (auto *app = QCoreApplication::instance(); app && app->thread() != thread())
        moveToThread(app->thread());
}

AppLogger &AppLogger::instance() {
    static AppLogger *logger = new AppLogger; // lives to the end of the program
    return *logger;
}

void AppLogger::log(LogLevel level, const QString &message, const QString &title, const QString &key,
                    const QString &exception, const QString &stackTrace) {
    LogEntry e;
    e.level = level;
    e.message = message;
    e.title = title;
    e.key = key;
    e.exception = exception;
    e.stackTrace = stackTrace;
    logEntry(std::move(e));
}

void AppLogger::logEntry(LogEntry entry) {
    // Stamped before any thread change, so a queued entry keeps the time it was logged and not the
    // time it was handled.
    if (!entry.time.isValid())
        entry.time = QDateTime::currentDateTime();
    // Queued entries wait for the event loop of the logger's thread. An entry logged on that
    // thread is handled at once and can therefore overtake earlier ones from other threads.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, entry = std::move(entry)]() mutable { handle(std::move(entry)); }, Qt::QueuedConnection);
        return;
    }
    handle(std::move(entry));
}

void AppLogger::handle(LogEntry entry) {
    // For a plain entry the key, when there is one, replaces the title the caller passed; the
    // other kinds keep their own title.
    if (entry.kind == LogEntryKind::plain && !entry.key.isEmpty())
        entry.title = entry.key;
    if (m_observer)
        m_observer->onLog(entry);
    // Dropping the oldest entry before adding keeps the history within historyLimit.
    if (m_history.size() >= size_t(historyLimit))
        m_history.pop_front();
    m_history.push_back(entry);
    if (m_console) {
        QByteArray line;
        appendLogLine(line, entry, std::chrono::system_clock::now());
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    }
    // Emitted last, so a directly connected slot that looks at the history finds this entry there.
    emit entryAdded(entry);
}

void AppLogger::info(const QString &message) {
    log(LogLevel::info, message, QStringLiteral("info"), QStringLiteral("info"));
}
void AppLogger::warning(const QString &message) {
    log(LogLevel::warning, message, QStringLiteral("warning"), QStringLiteral("warning"));
}
void AppLogger::error(const QString &message, const QString &exception, const QString &stackTrace) {
    log(LogLevel::error, message, QStringLiteral("error"), QStringLiteral("error"), exception, stackTrace);
}
void AppLogger::debug(const QString &message) {
    log(LogLevel::debug, message, QStringLiteral("debug"), QStringLiteral("debug"));
}

// The text goes into the exception field and the message is left unset; reportError does the same
// but marks the entry with another kind.
void AppLogger::reportException(const QString &exceptionText, const QString &stackTrace) {
    LogEntry e;
    e.kind = LogEntryKind::exception;
    e.level = LogLevel::error;
    e.title = QStringLiteral("exception");
    e.key = QStringLiteral("exception");
    e.exception = exceptionText;
    e.stackTrace = stackTrace;
    logEntry(std::move(e));
}

void AppLogger::reportError(const QString &errorText, const QString &stackTrace) {
    LogEntry e;
    e.kind = LogEntryKind::error;
    e.level = LogLevel::error;
    e.title = QStringLiteral("error");
    e.key = QStringLiteral("error");
    e.exception = errorText;
    e.stackTrace = stackTrace;
    logEntry(std::move(e));
}

// Here the text is the message and the exception field stays empty, for thrown things that carry
// no exception text.
void AppLogger::reportObject(const QString &text, const QString &stackTrace) {
    log(LogLevel::error, text, QStringLiteral("error"), QStringLiteral("error"), {}, stackTrace);
}

// Rethrows the exception to sort it by type: std::out_of_range, a logic_error, goes to
// reportError, while std::runtime_error falls through to reportException. The specific handlers
// must stay above std::exception, which would otherwise catch them all.
void AppLogger::report(std::exception_ptr thrown, const QString &stackTrace) {
    // Rethrowing a null pointer is undefined, so it is reported as an unknown error.
    if (!thrown) {
        reportObject(QStringLiteral("Error desconocido"), stackTrace);
        return;
    }
    try {
        std::rethrow_exception(thrown);
    } catch (const std::logic_error &e) {
        reportError(QString::fromUtf8(e.what()), stackTrace);
    } catch (const std::bad_cast &e) { // also bad_any_cast
        reportError(QString::fromUtf8(e.what()), stackTrace);
    } catch (const std::bad_typeid &e) {
        reportError(QString::fromUtf8(e.what()), stackTrace);
    } catch (const std::bad_function_call &e) {
        reportError(QString::fromUtf8(e.what()), stackTrace);
    } catch (const std::bad_optional_access &e) {
        reportError(QString::fromUtf8(e.what()), stackTrace);
    } catch (const std::bad_variant_access &e) {
        reportError(QString::fromUtf8(e.what()), stackTrace);
    } catch (const std::bad_alloc &e) {
        reportError(QString::fromUtf8(e.what()), stackTrace);
    } catch (const std::exception &e) {
        reportException(QString::fromUtf8(e.what()), stackTrace);
    } catch (...) {
        reportObject(QStringLiteral("Excepción desconocida"), stackTrace);
    }
}

// Matches any part of the key, case-sensitively, and returns copies from oldest to newest: "err"
// finds "error", and an empty keyPart finds every entry.
QList<LogEntry> AppLogger::historyForKey(const QString &keyPart) const {
    QList<LogEntry> out;
    for (const auto &e : m_history)
        if (e.key.contains(keyPart))
            out.append(e);
    return out;
}

void AppLogger::clearHistory() {
    m_history.clear();
}

// These shortcuts go through the shared logger, so they can be called from any thread; a plain
// entry's title matters only when the key is empty.
void logInfo(const QString &message, const QString &title, const QString &key) {
    AppLogger::instance().log(LogLevel::info, message, title, key);
}
void logWarning(const QString &message, const QString &title, const QString &key) {
    AppLogger::instance().log(LogLevel::warning, message, title, key);
}
void logError(const QString &message, const QString &title, const QString &key, const QString &exception) {
    AppLogger::instance().log(LogLevel::error, message, title, key, exception);
}
void logDebug(const QString &message, const QString &title, const QString &key) {
    AppLogger::instance().log(LogLevel::debug, message, title, key);
}

} // namespace corvane
