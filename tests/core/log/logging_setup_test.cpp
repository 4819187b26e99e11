/*
 * Checks starting and stopping the global logging: initLogging installs one file writer as the
 * logger's observer and sends critical Qt messages to the logger, and shutdownLogging undoes the
 * installation. All of this is global to the process, so the fixture shuts logging down after each
 * test.
 */
#include "core/log/logging_setup.h"

#include "core/log/file_talker_observer.h"
#include "core/log/log_test_support.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::LogFixture;

Q_LOGGING_CATEGORY(testCategory, "corvane.test")

class LoggingSetupTest : public LogFixture {
protected:
    void TearDown() override {
        // Runs before the base TearDown because shutdown clears the observer, while the base puts
        // the earlier one back. It must also cope with a test that has already shut logging down.
        shutdownLogging();
        LogFixture::TearDown();
    }
};

TEST_F(LoggingSetupTest, SecondCallKeepsTheFirstWriter) {
    ASSERT_TRUE(initLogging());
    // Set again after initLogging, so the console is off whatever that call did to it.
    logger().setConsoleEnabled(false);
    FileTalkerObserver *first = loggingWriter();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(logger().observer(), first);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(initLogging());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("ya estaba iniciado"), std::string::npos);
    EXPECT_EQ(loggingWriter(), first);
    EXPECT_EQ(logger().observer(), first);

    logger().info(QStringLiteral("escrito"));
    // Taken before the shutdown, after which loggingWriter() is null and first is not used again.
    const QString path = first->currentPath();
    shutdownLogging(); // flushes and detaches the writer
    EXPECT_EQ(logger().observer(), nullptr);
    EXPECT_EQ(loggingWriter(), nullptr);
    EXPECT_TRUE(readAll(path).contains("| escrito\n"));
}

TEST_F(LoggingSetupTest, CriticalMessagesBecomeErrorEntriesWithoutFeedingOnThemselves) {
    ASSERT_TRUE(initLogging());
    logger().setConsoleEnabled(false);
    // A listener that raises another critical message while the first is being reported.
    int raised = 0;
    // The nested qCritical arrives while the first message is still being reported. It must go to
    // stderr without creating an entry; otherwise each entry would trigger the next without end.
    auto connection = QObject::connect(&logger(), &AppLogger::entryAdded, [&](const LogEntry &) {
        ++raised;
        qCritical("desde el oyente");
    });
    testing::internal::CaptureStderr();
    qCCritical(testCategory) << "Fallo al pintar";
    const std::string passedOn = testing::internal::GetCapturedStderr();
    // The logger outlives this test and the listener refers to the local counter, so it has to be
    // disconnected here.
    QObject::disconnect(connection);

    EXPECT_EQ(raised, 1);
    ASSERT_EQ(logger().history().size(), 1u);
    const LogEntry &e = logger().history().front();
    EXPECT_EQ(e.kind, LogEntryKind::error);
    EXPECT_EQ(e.level, LogLevel::error);
    EXPECT_EQ(e.title, QStringLiteral("error"));
    EXPECT_TRUE(e.message.isEmpty());
    // The text is stored as the exception, prefixed with the category name, and the message stays
    // empty.
    EXPECT_TRUE(e.exception.contains(QStringLiteral("corvane.test: Fallo al pintar"))) << e.exception.toStdString();
    EXPECT_NE(passedOn.find("desde el oyente"), std::string::npos);
    // Error entries reach the file at once.
    EXPECT_TRUE(readAll(loggingWriter()->currentPath()).contains("Fallo al pintar"));

    // Warnings are not reported.
    testing::internal::CaptureStderr();
    qWarning("solo un aviso");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(logger().history().size(), 1u);
}

} // namespace
} // namespace corvane
