/*
 * Pins the exact text of log lines: the time piece, the timestamp, the daily file name, the level
 * name and the full line built from them. Each test fills a LogEntry, pairs it with a clock time
 * from logClockTimeOf and compares the formatted result character by character. Entry time and
 * clock time are separate inputs, so tests of the full line have to set both.
 */
#include "core/log/log_line.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Leaves key, title and message unset, so each test fills in only the parts whose effect it
// checks.
LogEntry entryAt(const QTime &time) {
    LogEntry e;
    e.time = QDateTime(QDate(2025, 3, 4), time);
    e.level = LogLevel::info;
    return e;
}

// Minutes and seconds keep two digits while hours and milliseconds do not: 9:05:07 with 45 ms
// gives "9:05:07 45ms", not "09:05:07 045ms".
TEST(LogLineTest, TimePieceHasNoZeroFillOnHoursAndMilliseconds) {
    const struct {
        QTime time;
        const char *expected;
    } cases[] = {
        {QTime(9, 5, 7, 45), "9:05:07 45ms"},
        {QTime(23, 59, 59, 999), "23:59:59 999ms"},
        {QTime(0, 0, 0, 0), "0:00:00 0ms"},
        {QTime(10, 10, 10, 5), "10:10:10 5ms"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatLogTimePiece(c.time), QString::fromLatin1(c.expected)) << c.expected;
}

TEST(LogLineTest, TimestampAddsMicrosecondsOnlyWhenNotZero) {
    const QDateTime at(QDate(2025, 3, 4), QTime(9, 5, 7, 46));
    // The second argument counts microseconds below the millisecond, so 46 ms and 512 give
    // ".046512". With 0 the fraction stays at three digits.
    EXPECT_EQ(formatLogTimestamp(logClockTimeOf(at, 512)), QStringLiteral("2025-03-04T09:05:07.046512"));
    EXPECT_EQ(formatLogTimestamp(logClockTimeOf(at, 0)), QStringLiteral("2025-03-04T09:05:07.046"));
    EXPECT_EQ(formatLogTimestamp(logClockTimeOf(QDateTime(QDate(2025, 1, 1), QTime(0, 0)), 7)),
              QStringLiteral("2025-01-01T00:00:00.000007"));
}

TEST(LogLineTest, DailyFileNameUsesZeroFilledMonthAndDay) {
    EXPECT_EQ(logDailyFileName(QDate(2025, 3, 4)), QStringLiteral("talker-2025-03-04.log"));
    EXPECT_EQ(logDailyFileName(QDate(2024, 12, 31)), QStringLiteral("talker-2024-12-31.log"));
}

TEST(LogLineTest, KeyedEntryShowsKeyAndLineMatchesTheDocumentedExample) {
    LogEntry e = entryAt(QTime(9, 5, 7, 45));
    e.key = QStringLiteral("DESKTOP_SYNC_SALES");
    e.title = QStringLiteral("SincronizadorVentas");
    e.message = QStringLiteral("Ventas procesadas: 3");
    // The clock is one millisecond ahead of the entry (46 against 45), so the line shows which
    // time goes where: the bracket takes the clock, the middle piece takes the entry.
    const auto at = logClockTimeOf(QDateTime(QDate(2025, 3, 4), QTime(9, 5, 7, 46)), 512);
    EXPECT_EQ(formatLogLine(e, at), QStringLiteral("[2025-03-04T09:05:07.046512][INFO] [DESKTOP_SYNC_SALES] | "
                                                   "9:05:07 45ms | Ventas procesadas: 3"));
}

TEST(LogLineTest, ExceptionAndErrorEntriesKeepTheirTitleAndAddTextAndTrace) {
    const auto at = logClockTimeOf(QDateTime(QDate(2025, 3, 4), QTime(9, 5, 7, 46)));
    LogEntry e = entryAt(QTime(9, 5, 7, 45));
    e.kind = LogEntryKind::exception;
    e.level = LogLevel::error;
    e.title = QStringLiteral("exception");
    e.key = QStringLiteral("exception");
    e.exception = QStringLiteral("Sin conexión");
    e.stackTrace = QStringLiteral("#0 main");
    // No message is set, so the blank after the last bar is followed directly by the line break
    // and the exception text.
    EXPECT_EQ(formatLogLine(e, at), QStringLiteral("[2025-03-04T09:05:07.046][ERROR] [exception] | 9:05:07 45ms | "
                                                   "\nSin conexión\nStackTrace: #0 main}"));
    // An empty trace is not written.
    e.stackTrace = QStringLiteral("  ");
    // A trace of blanks counts as empty, so the line stops after the exception text.
    EXPECT_TRUE(formatLogLine(e, at).endsWith(QStringLiteral("| \nSin conexión")));
    // The kind decides: an error entry keyed "error" with another title shows its title.
    e.kind = LogEntryKind::error;
    e.title = QStringLiteral("error");
    EXPECT_TRUE(formatLogLine(e, at).contains(QStringLiteral("][ERROR] [error] | ")));
}

TEST(LogLineTest, MissingLevelIsUnknownAndMissingMessageEndsWithTheBlank) {
    LogEntry e = entryAt(QTime(0, 0, 0, 0));
    // The level is optional; without one the line says UNKNOWN. With no key set, the title fills
    // the second bracket.
    e.level.reset();
    e.title = QStringLiteral("Sin nivel");
    const auto line = formatLogLine(e, logClockTimeOf(QDateTime(QDate(2025, 3, 4), QTime(0, 0))));
    EXPECT_EQ(line, QStringLiteral("[2025-03-04T00:00:00.000][UNKNOWN] [Sin nivel] | 0:00:00 0ms | "));
}

TEST(LogLineTest, EveryLevelIsUpperCased) {
    const struct {
        LogLevel level;
        const char *name;
    } cases[] = {{LogLevel::critical, "CRITICAL"}, {LogLevel::error, "ERROR"}, {LogLevel::warning, "WARNING"},
                 {LogLevel::info, "INFO"},         {LogLevel::debug, "DEBUG"}, {LogLevel::verbose, "VERBOSE"}};
    for (const auto &c : cases)
        EXPECT_EQ(logLevelName(c.level), QString::fromLatin1(c.name));
    EXPECT_EQ(logLevelName(std::nullopt), QStringLiteral("UNKNOWN"));
}

} // namespace
} // namespace corvane
