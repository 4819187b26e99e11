/*
 * Formats log entries into a memory buffer and appends that buffer to a file named after the local
 * day. onLog() opens or switches the file when needed and adds the line; flush() hands the buffer
 * to the disk on the timer, on size or severity, at quit and before a file is closed. Nothing here
 * locks, so calls belong on one thread. currentDailyLogFile() works apart from the writer and
 * gives readers the same folder and file name.
 */
#include "core/log/file_talker_observer.h"

#include "core/paths/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

namespace corvane {

namespace {

// Lines pile up between two flushes; past this size they go to the disk at once.
constexpr qsizetype maxPendingBytes = 256 * 1024;

bool mustFlushAtOnce(const LogEntry &entry) {
    return entry.level && (*entry.level == LogLevel::error || *entry.level == LogLevel::critical);
}

} // namespace

FileTalkerObserver::FileTalkerObserver(QObject *parent)
    : FileTalkerObserver([] { return std::chrono::system_clock::now(); }, parent) {}

// The flush at quit is connected only if the application object already exists, so the writer has
// to be created after it.
FileTalkerObserver::FileTalkerObserver(Clock clock, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock)) {
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &FileTalkerObserver::flush);
}

FileTalkerObserver::~FileTalkerObserver() {
    // Unregisters only itself: an observer set in the meantime stays in place.
    if (AppLogger::instance().observer() == this)
        AppLogger::instance().setObserver(nullptr);
    closeStream();
}

QString FileTalkerObserver::baseLogDir() {
    return AppPaths::logDir();
}

void FileTalkerObserver::onLog(const LogEntry &entry) {
    // One clock reading picks the file and stamps the line, so a line stamped 23:59:59 cannot land
    // in the next day's file.
    const LogClockTime now = m_clock();
    const QDate today = localDateOf(now);
    if (!m_file || today != m_day) {
        const QString dir = baseLogDir();
        if (!QDir().mkpath(dir)) {
            reportFailure(QStringLiteral("no se pudo crear la carpeta de log %1; la línea se pierde").arg(dir));
            return;
        }
        if (!switchTo(dir + QLatin1Char('/') + logDailyFileName(today), today))
            return;
    }
    appendLogLine(m_pending, entry, now);
    if (mustFlushAtOnce(entry) || m_pending.size() >= maxPendingBytes)
        flush();
}

// Opens the new file before letting go of the old one. On failure the old file, its buffered lines
// and m_day stay as they were, so the next entry tries the switch again.
bool FileTalkerObserver::switchTo(const QString &path, const QDate &day) {
    if (m_file && path == m_path) {
        m_day = day;
        return true;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        reportFailure(QStringLiteral("no se pudo abrir el archivo de log %1 (%2); la línea se pierde")
                          .arg(path, file->errorString()));
        return false;
    }
    // The lines already formatted belong to the previous file; none is written there after this.
    closeStream();
    m_file = std::move(file);
    m_path = path;
    m_day = day;
    if (m_flushTimer)
        m_flushTimer->deleteLater();
    // Created with the first file and anew at each switch, so the interval counts from the
    // opening.
    m_flushTimer = new QTimer(this);
    connect(m_flushTimer, &QTimer::timeout, this, &FileTalkerObserver::flush);
    m_flushTimer->start(m_flushIntervalMs);
    return true;
}

void FileTalkerObserver::flush() {
    if (!m_file || m_pending.isEmpty())
        return;
    // The buffer is emptied before the write, so lines of a failed or partial write are dropped,
    // not written twice.
    const QByteArray lines = std::exchange(m_pending, QByteArray());
    if (!QFileInfo::exists(m_path)) {
        // The day's file was removed while open (a clean-up): start it again rather than
        // writing to a file nobody can read.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        auto file = std::make_unique<QFile>(m_path);
        // If this opening fails, the earlier handle stays in m_file, which is therefore not null
        // at the write below.
        if (file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            m_file = std::move(file);
    }
    const qint64 written = m_file->write(lines);
    // A failed write returns -1, which counts as 0 bytes written: of 500 bytes, -1 reports 500
    // lost and 200 reports 300.
    if (written != lines.size()) {
        reportFailure(QStringLiteral("no se pudo escribir en el archivo de log %1 (%2); se pierden %3 bytes")
                          .arg(m_path, m_file->errorString())
                          .arg(lines.size() - qMax<qint64>(written, 0)));
        return;
    }
    // After a success the same failure text may be printed again.
    m_lastFailure.clear();
}

void FileTalkerObserver::closeStream() {
    if (!m_file)
        return;
    // Must come before the close, since flush() writes through m_file. m_path is kept, so
    // currentPath() still names the last file.
    flush();
    m_file->close();
    m_file.reset();
}

void FileTalkerObserver::setFlushInterval(int ms) {
    m_flushIntervalMs = ms;
    if (m_flushTimer)
        m_flushTimer->setInterval(ms);
}

void FileTalkerObserver::reportFailure(const QString &text) {
    // Printed once until a write succeeds again, so a missing disk does not flood the console.
    if (text == m_lastFailure)
        return;
    m_lastFailure = text;
    const QByteArray line = QStringLiteral("[FileTalkerObserver] %1\n").arg(text).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

QString currentDailyLogFile(const std::optional<QString> &path) {
    return currentDailyLogFile(path, QDate::currentDate());
}

QString currentDailyLogFile(const std::optional<QString> &path, const QDate &today) {
    const QString dir = FileTalkerObserver::baseLogDir();
    if (!QDir().mkpath(dir))
        throw std::runtime_error(QStringLiteral("No se pudo crear la carpeta de log %1").arg(dir).toStdString());
    const QString file = path ? *path : dir + QLatin1Char('/') + logDailyFileName(today);
    if (!QFileInfo::exists(file)) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile created(file);
        // Append mode does not truncate, so lines the writer puts there between the check and this
        // opening survive. The file closes when the object leaves the scope.
        if (!created.open(QIODevice::WriteOnly | QIODevice::Append))
            throw std::runtime_error(QStringLiteral("No se pudo crear el archivo de log %1 (%2)")
                                         .arg(file, created.errorString())
                                         .toStdString());
    }
    return file;
}

} // namespace corvane
