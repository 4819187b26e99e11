/*
 * Shared ground for the logging tests: a fixture that isolates the global logger and the base
 * folder, helpers that read log files back, and a clock set by hand. AppLogger is a single
 * instance for the whole process, so the fixture saves its settings in SetUp and restores them in
 * TearDown.
 */
#pragma once

#include "core/log/app_logger.h"
#include "core/log/log_line.h"
#include "core/paths/app_paths.h"
#include "support/temp_dir.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace corvane::test {

// A temporary base folder and a quiet global logger, both put back afterwards.
class LogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        AppPaths::setBaseDirForTests(m_dir.path());
        AppLogger &logger = AppLogger::instance();
        // Saved before being overwritten, so TearDown can restore them.
        m_previousObserver = logger.observer();
        m_previousConsole = logger.consoleEnabled();
        logger.setObserver(nullptr);
        logger.setConsoleEnabled(false);
        logger.clearHistory();
    }
    void TearDown() override {
        AppLogger &logger = AppLogger::instance();
        logger.setObserver(m_previousObserver);
        logger.setConsoleEnabled(m_previousConsole);
        logger.clearHistory();
        AppPaths::setBaseDirForTests({});
    }

    static AppLogger &logger() { return AppLogger::instance(); }

    // Returns an empty array when the file cannot be opened, so a missing file looks like an empty
    // one.
    static QByteArray readAll(const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }
    static QStringList physicalLines(const QString &path) {
        QString text = QString::fromUtf8(readAll(path));
        // Only one final line break is removed: "a\nb\n" gives two lines, and blank lines
        // elsewhere still count.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

    TempDir m_dir;

private:
    LogObserver *m_previousObserver = nullptr;
    bool m_previousConsole = true;
};

// A clock the test moves by hand.
struct ManualClock {
    LogClockTime now;
    void set(const QDate &date, const QTime &time, int extraMicros = 0) {
        now = logClockTimeOf(QDateTime(date, time), extraMicros);
    }
    auto function() {
        // Captures this, so later set() calls are seen, and the clock must outlive the function.
        return [this] { return now; };
    }
};

} // namespace corvane::test
