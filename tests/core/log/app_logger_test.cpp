/*
 * Checks what the logger keeps of an entry (title, key, level, kind and attached texts) in a
 * bounded history that can be searched by key. The same entries also go to an observer and, when
 * switched on, to the console. The tests work on one shared logger, so settings and history
 * changed by one test could reach the next. Entries from another thread need the event loop of the
 * logger's thread to run before they can be seen.
 */
#include "core/log/app_logger.h"

#include "core/log/log_test_support.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <variant>

namespace corvane {
namespace {

using test::LogFixture;

class AppLoggerTest : public LogFixture {};

// Keeps a copy of each entry it is handed, without a limit, so its count can be compared with that
// of the bounded history.
struct RecordingObserver : LogObserver {
    QList<LogEntry> seen;
    void onLog(const LogEntry &entry) override { seen.append(entry); }
};

TEST_F(AppLoggerTest, KeyedEntryShowsItsKeyAndLevelAloneUsesTheLevelWord) {
    logInfo(QStringLiteral("a"), QStringLiteral("ServiceManagement"), QStringLiteral("ServiceManagement"));
    logWarning(QStringLiteral("b"), QStringLiteral("Titulo"), QStringLiteral("ART-77"));
    logError(QStringLiteral("c"), QStringLiteral("Solo título"));
    logDebug(QStringLiteral("d"), QStringLiteral("Depuración"));
    logger().info(QStringLiteral("e"));
    logger().warning(QStringLiteral("f"));
    logger().error(QStringLiteral("g"), QStringLiteral("exc"), QStringLiteral("trace"));
    logger().debug(QStringLiteral("h"));
    // A key replaces the title: "Titulo" gives way to "ART-77". Without a key the given title
    // stays and the key is empty. With neither, the level word fills both.
    const struct {
        LogLevel level;
        const char *title;
        const char *key;
    } expected[] = {
        {LogLevel::info, "ServiceManagement", "ServiceManagement"},
        {LogLevel::warning, "ART-77", "ART-77"},
        {LogLevel::error, "Solo título", ""},
        {LogLevel::debug, "Depuración", ""},
        {LogLevel::info, "info", "info"},
        {LogLevel::warning, "warning", "warning"},
        {LogLevel::error, "error", "error"},
        {LogLevel::debug, "debug", "debug"},
    };
    const auto &history = logger().history();
    // Must stop the test on failure, because the loop below indexes expected by the size of the
    // history.
    ASSERT_EQ(history.size(), std::size(expected));
    for (size_t i = 0; i < history.size(); ++i) {
        EXPECT_EQ(history[i].level, expected[i].level) << i;
        EXPECT_EQ(history[i].title, QString::fromUtf8(expected[i].title)) << i;
        EXPECT_EQ(history[i].key, QString::fromUtf8(expected[i].key)) << i;
        EXPECT_EQ(history[i].kind, LogEntryKind::plain) << i;
        EXPECT_TRUE(history[i].time.isValid()) << i;
    }
    // Index 6 is the error "g", the entry logged with an exception text and a trace.
    EXPECT_EQ(history[6].exception, QStringLiteral("exc"));
    EXPECT_EQ(history[6].stackTrace, QStringLiteral("trace"));
}

TEST_F(AppLoggerTest, The5001stEntryRemovesTheFirst) {
    RecordingObserver observer;
    logger().setObserver(&observer);
    // The bound is inclusive, so historyLimit + 1 entries are logged, numbered from 0. The extra
    // one pushes out "0", and the history runs from "1" to historyLimit.
    for (int i = 0; i <= AppLogger::historyLimit; ++i)
        logger().log(LogLevel::verbose, QString::number(i), QStringLiteral("t"));
    const auto &history = logger().history();
    ASSERT_EQ(history.size(), size_t(AppLogger::historyLimit));
    EXPECT_EQ(history.front().message, QStringLiteral("1"));
    EXPECT_EQ(history.back().message, QString::number(AppLogger::historyLimit));
    EXPECT_EQ(observer.seen.size(), AppLogger::historyLimit + 1); // the writer sees every entry
}

TEST_F(AppLoggerTest, ReportedObjectsBecomeEntriesOfTheirKind) {
    // Not derived from std::exception, so it has no what() text for the logger to read.
    struct NotAnException {};
    const struct {
        std::exception_ptr thrown;
        LogEntryKind kind;
        const char *title;
        const char *text;
        bool inMessage;
    } cases[] = {
        {std::make_exception_ptr(std::invalid_argument("argumento malo")), LogEntryKind::error, "error",
         "argumento malo", false},
        {std::make_exception_ptr(std::out_of_range("fuera de rango")), LogEntryKind::error, "error", "fuera de rango",
         false},
        {std::make_exception_ptr(std::bad_optional_access()), LogEntryKind::error, "error", "", false},
        {std::make_exception_ptr(std::bad_variant_access()), LogEntryKind::error, "error", "", false},
        {std::make_exception_ptr(std::runtime_error("sin conexión")), LogEntryKind::exception, "exception",
         "sin conexión", false},
        {std::make_exception_ptr(NotAnException{}), LogEntryKind::plain, "error", "Excepción desconocida", true},
    };
    for (const auto &c : cases) {
        // Cleared for each row, so front() is the entry just reported.
        logger().clearHistory();
        logger().report(c.thrown, QStringLiteral("#0 f"));
        ASSERT_EQ(logger().history().size(), 1u);
        const LogEntry &e = logger().history().front();
        EXPECT_EQ(e.kind, c.kind) << c.title << c.text;
        EXPECT_EQ(e.level, LogLevel::error);
        EXPECT_EQ(e.title, QString::fromUtf8(c.title));
        EXPECT_EQ(e.key, QString::fromUtf8(c.title)); // found by the screens under "error"/"exception"
        EXPECT_EQ(e.stackTrace, QStringLiteral("#0 f"));
        // An unknown object has no text of its own, so a fixed one goes into the message and the
        // exception field stays empty. For the standard exceptions it is the other way round.
        if (c.inMessage) {
            EXPECT_EQ(e.message, QString::fromUtf8(c.text));
            EXPECT_TRUE(e.exception.isEmpty());
        } else {
            EXPECT_TRUE(e.message.isEmpty());
            // An empty text in the table marks exceptions whose wording belongs to the standard
            // library: it only has to be there, whatever it says.
            if (*c.text)
                EXPECT_EQ(e.exception, QString::fromUtf8(c.text));
            else
                EXPECT_FALSE(e.exception.isEmpty());
        }
    }
}

TEST_F(AppLoggerTest, HistoryIsSearchedByKeyPart) {
    logInfo(QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("ART-001"));
    logInfo(QStringLiteral("b"), QStringLiteral("t"), QStringLiteral("ART-002"));
    logger().reportException(QStringLiteral("x"));
    logger().reportError(QStringLiteral("y"));
    // The search takes part of a key, so "ART-00" finds both articles while the full key finds
    // one. Reported exceptions and errors are found under the fixed keys "exception" and "error".
    EXPECT_EQ(logger().historyForKey(QStringLiteral("ART-00")).size(), 2);
    EXPECT_EQ(logger().historyForKey(QStringLiteral("ART-002")).size(), 1);
    EXPECT_EQ(logger().historyForKey(QStringLiteral("exception")).size(), 1);
    EXPECT_EQ(logger().historyForKey(QStringLiteral("error")).size(), 1);
}

TEST_F(AppLoggerTest, ConsoleGetsEveryEntryInTheLineFormat) {
    logger().setConsoleEnabled(true);
    testing::internal::CaptureStdout();
    logInfo(QStringLiteral("hola"), QStringLiteral("t"), QStringLiteral("CLAVE"));
    logger().reportException(QStringLiteral("boom"));
    const std::string out = testing::internal::GetCapturedStdout();
    // The logger is shared, so the console is switched off again before later tests run.
    logger().setConsoleEnabled(false);
    // Only the parts that do not depend on the time are looked for. The exception text comes on a
    // line of its own after the head line.
    EXPECT_NE(out.find("][INFO] [CLAVE] | "), std::string::npos) << out;
    EXPECT_NE(out.find(" | hola\n"), std::string::npos) << out;
    EXPECT_NE(out.find("][ERROR] [exception] | "), std::string::npos) << out;
    EXPECT_NE(out.find("\nboom\n"), std::string::npos) << out;
}

TEST_F(AppLoggerTest, EntriesFromAnotherThreadArriveOnTheLoggerThreadInOrder) {
    RecordingObserver observer;
    logger().setObserver(&observer);
    QThread *worker = QThread::create([] {
        for (int i = 0; i < 50; ++i)
            logInfo(QString::number(i), QStringLiteral("Trabajador"), QStringLiteral("WORKER"));
    });
    worker->start();
    // wait() blocks this thread while the worker logs its 50 entries, so a log call that waited
    // for the logger's thread would never let the worker finish.
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    // Runs the event loop, which delivers the entries the worker left waiting. The observer is
    // then checked for the order 0 to 49.
    EXPECT_TRUE(QTest::qWaitFor([] { return AppLogger::instance().history().size() == 50; }, 2000));
    ASSERT_EQ(observer.seen.size(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(observer.seen[i].message, QString::number(i));
}

} // namespace
} // namespace corvane
