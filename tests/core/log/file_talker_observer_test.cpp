/*
 * Checks the log file writer against real files: the shape of a line, the choice of the daily
 * file, when buffered text reaches the disk, and what happens when the folder cannot be made.
 * Entries reach the writer through the logger, as its observer, or by a direct call to onLog.
 * Waiting text must be flushed before a test reads the file. Where date or time matters, a manual
 * clock replaces the system one. The base folder in AppPaths is shared state, which two tests
 * point at a regular file to force a failure.
 */
#include "core/log/file_talker_observer.h"

#include "core/log/log_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::LogFixture;
using test::ManualClock;

const QDate march4(2025, 3, 4);

class FileTalkerObserverTest : public LogFixture {
protected:
    // Builds the name with the same function the writer's tests compare against; the literal form,
    // talker-2025-03-04.log, is checked in CurrentDailyLogFileCreatesFolderAndFile.
    QString logFile(const QDate &day) const { return AppPaths::logDir() + QLatin1Char('/') + logDailyFileName(day); }
};

TEST_F(FileTalkerObserverTest, EveryLineOfARealFileHasTheDocumentedShape) {
    FileTalkerObserver writer;
    logger().setObserver(&writer);
    logInfo(QStringLiteral("Artículo sincronizado"), QStringLiteral("SincronizadorArticulos"),
            QStringLiteral("ART-001"));
    logWarning(QStringLiteral("Sin existencias"), QStringLiteral("Existencias"));
    logger().info(QStringLiteral("Inicio"));
    logger().debug(QString());
    logError(QStringLiteral("Fallo"), QStringLiteral("FirebirdService"), QStringLiteral("FIREBIRD_GET_FOLIO_ERP_ERROR"),
             QStringLiteral("timeout"));
    logger().reportException(QStringLiteral("boom"), QStringLiteral("#0 main"));
    // The level is left unset, which must come out as UNKNOWN instead of dropping the line.
    LogEntry noLevel;
    noLevel.title = QStringLiteral("Sin nivel");
    logger().logEntry(noLevel);
    // Lines below error level wait in a buffer, so the file is complete only after this.
    writer.flush();

    const QString path = writer.currentPath();
    EXPECT_EQ(QFileInfo(path).fileName(), logDailyFileName(QDate::currentDate()));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(m_dir.file(QStringLiteral("CorvaneErp"))).absoluteFilePath());

    // The write time has three or six decimals. After level and title comes the entry's own time,
    // with hours and milliseconds unpadded. The optional decimals are capture 1, which makes
    // level, title and message captures 2, 3 and 8.
    static const QRegularExpression head(
        QStringLiteral(R"(^\[\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?\])"
                       R"(\[(CRITICAL|ERROR|WARNING|INFO|DEBUG|VERBOSE|UNKNOWN)\] )"
                       R"(\[([^\]]*)\] \| ([1-9]?\d):([0-5]\d):([0-5]\d) ([1-9]?\d?\d)ms \| (.*)$)"));
    const QStringList lines = physicalLines(path);
    // One line per entry, plus the attached texts on lines of their own.
    QStringList heads;
    // The attached texts used here ("timeout", "boom" and the trace) do not start with a bracket,
    // so that character picks out the head lines.
    for (const QString &line : lines)
        if (line.startsWith(QLatin1Char('[')))
            heads << line;
    ASSERT_EQ(heads.size(), 7) << lines.join(QLatin1Char('\n')).toStdString();
    QStringList titles, levels, messages;
    for (const QString &line : heads) {
        const auto m = head.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        levels << m.captured(2);
        titles << m.captured(3);
        messages << m.captured(8);
    }
    EXPECT_EQ(titles, (QStringList{"ART-001", "Existencias", "info", "debug", "FIREBIRD_GET_FOLIO_ERP_ERROR",
                                   "exception", "Sin nivel"}));
    EXPECT_EQ(levels, (QStringList{"INFO", "WARNING", "INFO", "DEBUG", "ERROR", "ERROR", "UNKNOWN"}));
    EXPECT_EQ(messages, (QStringList{"Artículo sincronizado", "Sin existencias", "Inicio", "", "Fallo", "", ""}));
    // Compares the whole file, which fixes where attached texts go: right after the head line of
    // their own entry, before the next one.
    EXPECT_EQ(lines, (QStringList{heads[0], heads[1], heads[2], heads[3], heads[4], "timeout", heads[5], "boom",
                                  "StackTrace: #0 main}", heads[6]}));
}

TEST_F(FileTalkerObserverTest, LineUsesTheWriteTimeAndTheEntryTime) {
    ManualClock clock;
    // The last argument is microseconds: 46 ms and 512 µs are written as .046512. The entry was
    // made a millisecond earlier, and that time appears as 45ms. Without microseconds the fraction
    // keeps three digits, as in the 12:00:00.000 of the next test.
    clock.set(march4, QTime(9, 5, 7, 46), 512);
    FileTalkerObserver writer(clock.function());
    LogEntry e;
    e.time = QDateTime(march4, QTime(9, 5, 7, 45));
    e.level = LogLevel::info;
    e.key = QStringLiteral("DESKTOP_SYNC_SALES");
    e.message = QStringLiteral("Pedidos: 2");
    writer.onLog(e);
    writer.flush();
    EXPECT_EQ(readAll(logFile(march4)),
              QByteArray("[2025-03-04T09:05:07.046512][INFO] [DESKTOP_SYNC_SALES] | 9:05:07 45ms | Pedidos: 2\n"));
}

TEST_F(FileTalkerObserverTest, ExistingFileIsAppendedNeverTruncated) {
    ManualClock clock;
    clock.set(march4, QTime(12, 0));
    // QFile does not create folders, so the folder has to be there before the old file is written
    // by hand.
    QDir().mkpath(AppPaths::logDir());
    {
        // The block closes this file, which puts its text on disk before the writer opens the same
        // path.
        QFile f(logFile(march4));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("línea anterior\n");
    }
    {
        FileTalkerObserver writer(clock.function());
        logger().setObserver(&writer);
        logger().info(QStringLiteral("nueva"));
    } // the writer flushes when it goes away
    // The writer also takes itself off the logger when destroyed, so later entries do not go
    // through a dangling pointer.
    EXPECT_EQ(logger().observer(), nullptr);
    const QStringList lines = physicalLines(logFile(march4));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("línea anterior"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("[2025-03-04T12:00:00.000][INFO] [info] | ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" | nueva")));
}

TEST_F(FileTalkerObserverTest, TheLocalDateAtWriteTimeChoosesTheFile) {
    ManualClock clock;
    clock.set(march4, QTime(23, 59, 59, 900));
    FileTalkerObserver writer(clock.function());
    LogEntry beforeMidnight;
    beforeMidnight.time = QDateTime(march4, QTime(23, 59, 59, 800));
    beforeMidnight.level = LogLevel::info;
    beforeMidnight.title = QStringLiteral("t");
    beforeMidnight.message = QStringLiteral("uno");
    writer.onLog(beforeMidnight);
    // Made before midnight, written after it: the new day's file.
    LogEntry madeBefore = beforeMidnight;
    madeBefore.message = QStringLiteral("dos");
    // Only the clock moves on; the entry keeps its time. The line therefore starts with
    // 00:00:00.100 of March 5 and still shows 23:59:59 800ms as the time of the entry.
    clock.set(march4.addDays(1), QTime(0, 0, 0, 100));
    writer.onLog(madeBefore);
    EXPECT_EQ(writer.currentPath(), logFile(march4.addDays(1)));
    // The switch flushed the old day's file; nothing of the new day went there.
    EXPECT_EQ(physicalLines(logFile(march4)).size(), 1);
    EXPECT_TRUE(physicalLines(logFile(march4)).value(0).endsWith(QStringLiteral("| uno")));
    writer.flush();
    const QStringList newDay = physicalLines(logFile(march4.addDays(1)));
    ASSERT_EQ(newDay.size(), 1);
    EXPECT_TRUE(newDay[0].startsWith(QStringLiteral("[2025-03-05T00:00:00.100][INFO]")));
    EXPECT_TRUE(newDay[0].endsWith(QStringLiteral("| 23:59:59 800ms | dos")));
}

TEST_F(FileTalkerObserverTest, InfoLinesWaitForTheTimerWhileErrorLinesGoAtOnce) {
    FileTalkerObserver writer;
    writer.setFlushInterval(30);
    logger().setObserver(&writer);
    logger().info(QStringLiteral("en espera"));
    const QString path = writer.currentPath();
    EXPECT_EQ(readAll(path), QByteArray()); // buffered, the file exists already
    EXPECT_TRUE(QFileInfo::exists(path));
    // Waiting here runs the event loop, which lets the short flush timer do its work.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readAll(path).contains("en espera"); }, 2000));

    // An hour, so the timer cannot be what brings the next lines to disk.
    writer.setFlushInterval(60 * 60 * 1000);
    logger().error(QStringLiteral("grave"));
    EXPECT_TRUE(readAll(path).contains("grave"));
    LogEntry critical;
    critical.level = LogLevel::critical;
    critical.title = QStringLiteral("t");
    critical.message = QStringLiteral("crítico");
    logger().logEntry(critical);
    EXPECT_TRUE(readAll(path).contains("crítico"));

    // A warning waits in the buffer like an info line, which leaves something to be flushed on
    // quitting.
    logger().warning(QStringLiteral("al salir"));
    EXPECT_FALSE(readAll(path).contains("al salir"));
    // Raises the signal by hand without ending the application. The direct connection runs its
    // receivers before this call returns, so the file can be read on the next line.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_TRUE(readAll(path).contains("al salir"));
}

TEST_F(FileTalkerObserverTest, UnwritableFolderLosesTheLineButNotTheEntry) {
    // The base folder is a regular file, so the log folder cannot be created.
    const QString blocker = m_dir.file(QStringLiteral("bloqueo"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    AppPaths::setBaseDirForTests(blocker);
    FileTalkerObserver writer;
    logger().setObserver(&writer);
    // The failure is reported on stderr. Sending it through the logger would bring it straight
    // back to the writer that failed.
    testing::internal::CaptureStderr();
    logger().info(QStringLiteral("uno"));
    logger().error(QStringLiteral("dos"));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("no se pudo crear la carpeta de log"), std::string::npos);
    // With no file open the path is empty, which shows that the failed attempt left no half-made
    // state.
    EXPECT_EQ(writer.currentPath(), QString());
    ASSERT_EQ(logger().history().size(), 2u); // only the two entries: the failure is not logged
    EXPECT_EQ(logger().history()[1].message, QStringLiteral("dos"));

    // The next entry tries again.
    AppPaths::setBaseDirForTests(m_dir.path());
    // Logged as an error so that it is on disk at once and the file can be read without a flush.
    logger().error(QStringLiteral("tres"));
    const QStringList lines = physicalLines(writer.currentPath());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("| tres")));
}

TEST_F(FileTalkerObserverTest, RemovedDayFileIsStartedAgainAtTheNextFlush) {
    FileTalkerObserver writer;
    // The error level writes the line out at once, so a real file with content is there to be
    // removed.
    writer.onLog(LogEntry{QDateTime::currentDateTime(), LogLevel::error, "uno", "t", {}, {}, {}, LogEntryKind::plain});
    const QString path = writer.currentPath();
    ASSERT_TRUE(QFile::remove(path));
    // The writer must notice that its file is gone instead of writing on into the removed one.
    // "dos" lands in a new file at the same path, and "uno" is not written again.
    writer.onLog(LogEntry{QDateTime::currentDateTime(), LogLevel::error, "dos", "t", {}, {}, {}, LogEntryKind::plain});
    const QStringList lines = physicalLines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("| dos")));
}

TEST_F(FileTalkerObserverTest, CurrentDailyLogFileCreatesFolderAndFile) {
    const QString logDir = AppPaths::logDir();
    // Has to be missing at this point, or the test would not show that the call creates it.
    ASSERT_FALSE(QFileInfo::exists(logDir));
    const QString today = currentDailyLogFile();
    EXPECT_EQ(today, logDir + QLatin1Char('/') + logDailyFileName(QDate::currentDate()));
    EXPECT_TRUE(QFileInfo(today).isFile());
    EXPECT_EQ(QFileInfo(today).size(), 0);

    // An existing file is returned as it is.
    {
        QFile f(today);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("x\n");
    }
    EXPECT_EQ(currentDailyLogFile(), today);
    EXPECT_EQ(readAll(today), QByteArray("x\n"));

    // A given path is created with its folders, and the log folder still exists.
    QDir(logDir).removeRecursively();
    // Neither "otro" nor "sub" exists, so the missing parent folders must be made at every level.
    const QString given = m_dir.file(QStringLiteral("otro/sub/servicio.log"));
    EXPECT_EQ(currentDailyLogFile(given), given);
    EXPECT_TRUE(QFileInfo(given).isFile());
    EXPECT_TRUE(QFileInfo(logDir).isDir());
    // No path but a given day: the file goes to the log folder under that day's name instead of
    // today's.
    EXPECT_EQ(currentDailyLogFile(std::nullopt, march4), logDir + QStringLiteral("/talker-2025-03-04.log"));
}

// The writer prints such a failure and drops the line, whereas this function has a path to return
// and throws instead, so callers must be ready for std::runtime_error.
TEST_F(FileTalkerObserverTest, CurrentDailyLogFileFailsWithASpanishErrorWhenTheFolderCannotBeMade) {
    const QString blocker = m_dir.file(QStringLiteral("bloqueo"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    AppPaths::setBaseDirForTests(blocker);
    try {
        currentDailyLogFile();
        FAIL() << "expected a failure";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("No se pudo crear la carpeta de log"), std::string::npos);
    }
}

} // namespace
} // namespace corvane
