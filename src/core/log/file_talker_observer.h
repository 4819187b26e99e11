#pragma once

#include "core/log/app_logger.h"
#include "core/log/log_line.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// The daily log file writer: appends each entry's line to "talker-YYYY-MM-DD.log" in the log
// folder, the day being the local date when the line is written. Lines are buffered and reach
// the disk every flush interval (2 s), at once for error and critical entries, when the day's
// file changes, at quit and when the writer goes away. A line that cannot be written is lost
// and the failure is printed to standard error (never logged: it would come back here); the
// next entry tries again. Lives on the event loop's thread.
class FileTalkerObserver : public QObject, public LogObserver {
    Q_OBJECT
public:
    using Clock = std::function<LogClockTime()>;

    static constexpr int defaultFlushIntervalMs = 2000;

    explicit FileTalkerObserver(QObject *parent = nullptr);
    explicit FileTalkerObserver(Clock clock, QObject *parent = nullptr);
    ~FileTalkerObserver() override;

    void onLog(const LogEntry &entry) override;

    // The log folder: AppPaths::logDir() ("CorvaneErp" beside the executable).
    static QString baseLogDir();

    // Writes the buffered lines to the disk now.
    void flush();

    // The file the writer appends to, or "" before the first entry written.
    QString currentPath() const { return m_path; }
    // Bytes formatted but not yet handed to the disk.
    qsizetype pendingBytes() const { return m_pending.size(); }

    void setFlushInterval(int ms);
    int flushInterval() const { return m_flushIntervalMs; }

private:
    bool switchTo(const QString &path, const QDate &day);
    void closeStream();
    void reportFailure(const QString &text);

    Clock m_clock;
    std::unique_ptr<QFile> m_file;
    QString m_path;
    QDate m_day;
    QByteArray m_pending;
    QTimer *m_flushTimer = nullptr;
    int m_flushIntervalMs = defaultFlushIntervalMs;
    QString m_lastFailure;
};

// The file of today's log, for readers: makes sure the log folder exists, takes `path` when
// given, else the log folder + "/" + today's file name, creates the file (with its folders)
// when missing and returns its path. Throws std::runtime_error (Spanish text) when the folder
// or the file cannot be created.
QString currentDailyLogFile(const std::optional<QString> &path = std::nullopt);
QString currentDailyLogFile(const std::optional<QString> &path, const QDate &today);

} // namespace corvane
