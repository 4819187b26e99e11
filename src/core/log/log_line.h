#pragma once

#include "core/log/app_logger.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <chrono>

namespace corvane {

using LogClockTime = std::chrono::system_clock::time_point;

// The line of one entry in the daily log file (without the final line feed):
// [<local time at formatting>][<LEVEL>] [<shown title>] | <h:mm:ss ms> | <message>
// followed, on further lines, by an attached exception or error text and a stack trace.
QString formatLogLine(const LogEntry &entry, LogClockTime formattedAt);

// Appends the same line as UTF-8, plus the final line feed, to out (the file writer's path).
void appendLogLine(QByteArray &out, const LogEntry &entry, LogClockTime formattedAt);

// ISO-8601 local date and time to the millisecond, followed by three more digits only when
// the microseconds are not zero; no zone designator: 2025-03-04T09:05:07.046512.
QString formatLogTimestamp(LogClockTime at);

// The local date of a clock value (the day whose file a line goes to).
QDate localDateOf(LogClockTime at);

// The entry's own time: hour without zero-fill, two-digit minutes and seconds, a blank and
// the milliseconds without zero-fill: "9:05:07 45ms".
QString formatLogTimePiece(const QTime &time);

// The title shown in brackets: the key of a keyed plain entry, else the title.
QString shownLogTitle(const LogEntry &entry);

// "talker-2025-03-04.log".
QString logDailyFileName(const QDate &date);

// The clock value of a local date and time (for tests and callers that hold a QDateTime).
LogClockTime logClockTimeOf(const QDateTime &local, int extraMicroseconds = 0);

} // namespace corvane
