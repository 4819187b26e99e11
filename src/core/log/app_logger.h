#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <exception>
#include <optional>

namespace corvane {

enum class LogLevel { critical, error, warning, info, debug, verbose };

// Plain entries come from log calls; exception and error entries from reported error objects.
enum class LogEntryKind { plain, exception, error };

struct LogEntry {
    QDateTime time;                // local time at creation
    std::optional<LogLevel> level; // absent is written "UNKNOWN"
    QString message;
    QString title; // shown title (the key for a keyed plain entry)
    QString key;
    QString exception; // text of an attached exception or error object
    QString stackTrace;
    LogEntryKind kind = LogEntryKind::plain;
};

QString logLevelName(std::optional<LogLevel> level); // "INFO", ..., "UNKNOWN"

// Receives every entry after the logger has filled it in (the daily file writer is one).
class LogObserver {
public:
    virtual ~LogObserver() = default;
    virtual void onLog(const LogEntry &entry) = 0;
};

// The one application-wide logger. Every entry goes to the observer (the daily file),
// to the in-memory history (newest 5000) and to the console (standard output, in the line
// format of the daily file). Entries are handled on the thread the logger lives on (the
// event loop's); an entry made on another thread keeps its time and is handed over to it.
class AppLogger : public QObject {
    Q_OBJECT
public:
    static constexpr int historyLimit = 5000;

    static AppLogger &instance();

    // A caller-made entry: the shown title of a keyed entry is its key.
    void log(LogLevel level, const QString &message, const QString &title, const QString &key = {},
             const QString &exception = {}, const QString &stackTrace = {});
    void logEntry(LogEntry entry);

    // Level alone: key and title are the level's word ("info", "warning", "error", "debug").
    void info(const QString &message);
    void warning(const QString &message);
    void error(const QString &message, const QString &exception = {}, const QString &stackTrace = {});
    void debug(const QString &message);

    // Reported error objects (the error hook and catch-all sites). Exception and error entries
    // have level error, no message, and carry the object's text as their attached text.
    // An exception object: an exception entry with title and key "exception".
    void reportException(const QString &exceptionText, const QString &stackTrace = {});
    // An object of the error family (a broken assertion, a bad argument, range or cast, a failed
    // allocation): an error entry with title and key "error".
    void reportError(const QString &errorText, const QString &stackTrace = {});
    // Any other object: a plain error entry whose message is its text, title and key "error".
    void reportObject(const QString &text, const QString &stackTrace = {});
    // Classifies a thrown object: std::logic_error, bad_cast, bad_typeid, bad_function_call,
    // bad_optional_access, bad_variant_access and bad_alloc are the error family; any other
    // std::exception is an exception; anything else is a plain entry.
    void report(std::exception_ptr thrown, const QString &stackTrace = {});

    const std::deque<LogEntry> &history() const { return m_history; }
    // Entries whose key contains the text ("exception"/"error" entries carry those keys).
    QList<LogEntry> historyForKey(const QString &keyPart) const;
    void clearHistory();

    void setObserver(LogObserver *observer) { m_observer = observer; }
    LogObserver *observer() const { return m_observer; }
    void setConsoleEnabled(bool on) { m_console = on; }
    bool consoleEnabled() const { return m_console; }

signals:
    void entryAdded(const corvane::LogEntry &entry);

private:
    AppLogger();
    void handle(LogEntry entry);
    std::deque<LogEntry> m_history;
    LogObserver *m_observer = nullptr;
    bool m_console = true;
};

// Shorthands for keyed entries.
inline AppLogger &appLog() {
    return AppLogger::instance();
}
void logInfo(const QString &message, const QString &title, const QString &key = {});
void logWarning(const QString &message, const QString &title, const QString &key = {});
void logError(const QString &message, const QString &title, const QString &key = {}, const QString &exception = {});
void logDebug(const QString &message, const QString &title, const QString &key = {});

} // namespace corvane

Q_DECLARE_METATYPE(corvane::LogEntry)
