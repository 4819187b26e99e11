#pragma once

#include "support/scoped_preferences.h"
#include "support/temp_dir.h"

#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace corvane::test {

// Entries of one title and key, as "LEVEL message".
inline QStringList logLines(const QString &titleAndKey) {
    QStringList lines;
    for (const LogEntry &e : AppLogger::instance().history()) {
        if (e.title == titleAndKey && e.key == titleAndKey)
            lines.append(logLevelName(e.level) + QLatin1Char(' ') + e.message);
    }
    return lines;
}

// True when some entry's message, title, key, exception or stack holds the text.
inline bool logMentions(const QString &text) {
    for (const LogEntry &e : AppLogger::instance().history()) {
        if (e.message.contains(text) || e.title.contains(text) || e.key.contains(text) || e.exception.contains(text) ||
            e.stackTrace.contains(text))
            return true;
    }
    return false;
}

inline QByteArray readAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A fresh preference store, a temporary folder standing for the program's folder and an
// empty log history for every test.
class ServiceTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_base.isValid());
        AppPaths::setBaseDirForTests(m_base.path());
        AppLogger::instance().setConsoleEnabled(false);
        AppLogger::instance().clearHistory();
    }
    void TearDown() override { AppPaths::setBaseDirForTests(QString()); }

    ScopedPreferences m_prefs;
    TempDir m_base;
};

} // namespace corvane::test
