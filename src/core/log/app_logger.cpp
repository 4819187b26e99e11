#include "core/log/app_logger.h"

#include <cstdio>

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
    return QStringLiteral("UNKNOWN");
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
    if (!entry.time.isValid())
        entry.time = QDateTime::currentDateTime();
    if (entry.kind == LogEntryKind::plain && !entry.key.isEmpty())
        entry.title = entry.key;
    if (m_observer)
        m_observer->onLog(entry);
    if (m_history.size() >= size_t(historyLimit))
        m_history.pop_front();
    m_history.push_back(entry);
    if (m_console) {
        const QByteArray line = QStringLiteral("[%1] [%2] %3\n")
                                    .arg(logLevelName(entry.level), entry.title, entry.message)
                                    .toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    }
    emit entryAdded(m_history.back());
}

void AppLogger::info(const QString &message) { log(LogLevel::info, message, QStringLiteral("info"), QStringLiteral("info")); }
void AppLogger::warning(const QString &message) {
    log(LogLevel::warning, message, QStringLiteral("warning"), QStringLiteral("warning"));
}
void AppLogger::error(const QString &message, const QString &exception, const QString &stackTrace) {
    log(LogLevel::error, message, QStringLiteral("error"), QStringLiteral("error"), exception, stackTrace);
}
void AppLogger::debug(const QString &message) { log(LogLevel::debug, message, QStringLiteral("debug"), QStringLiteral("debug")); }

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

QList<LogEntry> AppLogger::historyForKey(const QString &keyPart) const {
    QList<LogEntry> out;
    for (const auto &e : m_history)
        if (e.key.contains(keyPart))
            out.append(e);
    return out;
}

void AppLogger::clearHistory() { m_history.clear(); }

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
