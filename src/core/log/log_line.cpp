/*
 * Turns log entries and clock values into the text of the daily log and names the day's file. A
 * line carries two times: the moment of formatting in the first bracket and the entry's own time
 * after the title. The timestamp and the local date come from one per-thread cache of the last
 * converted second.
 */
#include "core/log/log_line.h"

#include <limits>

namespace corvane {

namespace {

// Takes the digits from the low end, then writes them back in reverse. The width is a minimum that
// leaves out the sign: 7 at width 2 gives "07", 123 gives "123" and -5 at width 3 gives "-005".
// Zero still yields one digit because the loop body runs first.
void appendPadded(QString &out, int value, int width) {
    char digits[12];
    int n = 0;
    unsigned v = value < 0 ? unsigned(-value) : unsigned(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && n < 11);
    if (value < 0)
        out += QLatin1Char('-');
    for (int i = n; i < width; ++i)
        out += QLatin1Char('0');
    while (n > 0)
        out += QLatin1Char(digits[--n]);
}

} // namespace

namespace {

// The local date and time of one whole second. Converting to local time asks the system for
// the time zone each time, which is the dearest part of a log line; entries come in bursts
// within the same second, so the last conversion is kept (per thread).
struct LocalSecond {
    // A value no real clock reading has, so the first call on a thread converts.
    qint64 epochSecond = std::numeric_limits<qint64>::min();
    QDate date;
    QString isoPrefix; // "2025-03-04T09:05:07"
};

// The reference points into the thread's cache, and the next call for another second overwrites
// it; copy what must last longer.
const LocalSecond &localSecondOf(qint64 epochSecond) {
    thread_local LocalSecond cached;
    if (cached.epochSecond != epochSecond) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(epochSecond * 1000, Qt::LocalTime);
        const QDate d = local.date();
        const QTime t = local.time();
        QString prefix;
        prefix.reserve(20);
        appendPadded(prefix, d.year(), 4);
        prefix += QLatin1Char('-');
        appendPadded(prefix, d.month(), 2);
        prefix += QLatin1Char('-');
        appendPadded(prefix, d.day(), 2);
        prefix += QLatin1Char('T');
        appendPadded(prefix, t.hour(), 2);
        prefix += QLatin1Char(':');
        appendPadded(prefix, t.minute(), 2);
        prefix += QLatin1Char(':');
        appendPadded(prefix, t.second(), 2);
        cached.epochSecond = epochSecond;
        cached.date = d;
        cached.isoPrefix = std::move(prefix);
    }
    return cached;
}

} // namespace

QString formatLogTimestamp(LogClockTime at) {
    using namespace std::chrono;
    const auto sinceEpoch = at.time_since_epoch();
    // Rounds down, not toward zero, so the fraction stays non-negative before 1970: -0.25 s
    // becomes second -1 and 750000 microseconds.
    const auto whole = floor<seconds>(sinceEpoch);
    const auto micros = duration_cast<microseconds>(sinceEpoch - whole).count(); // 0..999999
    QString out;
    out.reserve(26);
    out += localSecondOf(whole.count()).isoPrefix;
    out += QLatin1Char('.');
    appendPadded(out, int(micros / 1000), 3);
    // 46512 microseconds give "046" and then "512"; 46000 give "046" alone.
    if (micros % 1000 != 0)
        appendPadded(out, int(micros % 1000), 3);
    return out;
}

QDate localDateOf(LogClockTime at) {
    // Uses the same rounding and cache as formatLogTimestamp(), so a line's date and its file's
    // day agree for one clock value.
    return localSecondOf(std::chrono::floor<std::chrono::seconds>(at.time_since_epoch()).count()).date;
}

QString formatLogTimePiece(const QTime &time) {
    QString out;
    out.reserve(16);
    appendPadded(out, time.hour(), 1);
    out += QLatin1Char(':');
    appendPadded(out, time.minute(), 2);
    out += QLatin1Char(':');
    appendPadded(out, time.second(), 2);
    out += QLatin1Char(' ');
    appendPadded(out, time.msec(), 1);
    out += QLatin1String("ms");
    return out;
}

QString shownLogTitle(const LogEntry &entry) {
    if (entry.kind == LogEntryKind::plain && !entry.key.isEmpty())
        return entry.key;
    return entry.title;
}

QString formatLogLine(const LogEntry &entry, LogClockTime formattedAt) {
    const QString title = shownLogTitle(entry);
    QString out;
    out.reserve(64 + title.size() + entry.message.size() + entry.exception.size() + entry.stackTrace.size());
    out += QLatin1Char('[');
    out += formatLogTimestamp(formattedAt);
    out += QLatin1String("][");
    out += logLevelName(entry.level);
    out += QLatin1String("] [");
    out += title;
    out += QLatin1String("] | ");
    out += formatLogTimePiece(entry.time.time());
    out += QLatin1String(" | ");
    // Line feeds in the message are kept, so one entry can span several lines of the file.
    out += entry.message;
    if (!entry.exception.isEmpty()) {
        out += QLatin1Char('\n');
        out += entry.exception;
    }
    // A trace of blanks alone is left out; any other is written untrimmed.
    if (!entry.stackTrace.trimmed().isEmpty()) {
        out += QLatin1String("\nStackTrace: ");
        out += entry.stackTrace;
        out += QLatin1Char('}');
    }
    return out;
}

void appendLogLine(QByteArray &out, const LogEntry &entry, LogClockTime formattedAt) {
    out += formatLogLine(entry, formattedAt).toUtf8();
    out += '\n';
}

QString logDailyFileName(const QDate &date) {
    QString out = QStringLiteral("talker-");
    // Month and day are zero-filled, so names with four-digit years sort by date.
    out += QString::number(date.year());
    out += QLatin1Char('-');
    appendPadded(out, date.month(), 2);
    out += QLatin1Char('-');
    appendPadded(out, date.day(), 2);
    out += QLatin1String(".log");
    return out;
}

// QDateTime stops at milliseconds, so the finer part is added separately: 46 ms plus 512
// microseconds is shown as ".046512".
LogClockTime logClockTimeOf(const QDateTime &local, int extraMicroseconds) {
    return LogClockTime(std::chrono::milliseconds(local.toMSecsSinceEpoch())) +
           std::chrono::microseconds(extraMicroseconds);
}

} // namespace corvane
