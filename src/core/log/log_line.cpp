#include "core/log/log_line.h"

namespace corvane {

namespace {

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

QString formatLogTimestamp(LogClockTime at) {
    using namespace std::chrono;
    const auto sinceEpoch = at.time_since_epoch();
    const auto millis = floor<milliseconds>(sinceEpoch);
    const int micros = int(duration_cast<microseconds>(sinceEpoch - millis).count());
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis.count(), Qt::LocalTime);
    const QDate d = local.date();
    const QTime t = local.time();
    QString out;
    out.reserve(26);
    appendPadded(out, d.year(), 4);
    out += QLatin1Char('-');
    appendPadded(out, d.month(), 2);
    out += QLatin1Char('-');
    appendPadded(out, d.day(), 2);
    out += QLatin1Char('T');
    appendPadded(out, t.hour(), 2);
    out += QLatin1Char(':');
    appendPadded(out, t.minute(), 2);
    out += QLatin1Char(':');
    appendPadded(out, t.second(), 2);
    out += QLatin1Char('.');
    appendPadded(out, t.msec(), 3);
    if (micros != 0)
        appendPadded(out, micros, 3);
    return out;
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
    out += entry.message;
    if (!entry.exception.isEmpty()) {
        out += QLatin1Char('\n');
        out += entry.exception;
    }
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
    out += QString::number(date.year());
    out += QLatin1Char('-');
    appendPadded(out, date.month(), 2);
    out += QLatin1Char('-');
    appendPadded(out, date.day(), 2);
    out += QLatin1String(".log");
    return out;
}

LogClockTime logClockTimeOf(const QDateTime &local, int extraMicroseconds) {
    return LogClockTime(std::chrono::milliseconds(local.toMSecsSinceEpoch())) +
           std::chrono::microseconds(extraMicroseconds);
}

} // namespace corvane
