#pragma once

#include "support/await_task.h"
#include "support/firebird_test_db.h"

#include "core/log/app_logger.h"
#include "store/firebird/firebird_bd.h"
#include "store/firebird/firebird_worker.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvane::test {

// Waits for a task, rethrowing what it threw.
template <typename T> T run(QCoro::Task<T> &&task) {
    return await(std::move(task));
}

// Short limits so that time-out paths take a fraction of a second.
inline FirebirdTimeLimits shortLimits() {
    using namespace std::chrono_literals;
    return FirebirdTimeLimits{400ms, 400ms, 400ms, 400ms, 1500ms};
}

inline QList<LogEntry> entriesWithKey(const QString &key) {
    QList<LogEntry> out;
    for (const LogEntry &e : AppLogger::instance().history())
        if (e.key == key)
            out << e;
    return out;
}

inline int countWithKey(const QString &key) {
    return int(entriesWithKey(key).size());
}

// True when some entry's message, key or exception text contains `text`.
inline bool logMentions(const QString &text) {
    for (const LogEntry &e : AppLogger::instance().history())
        if (e.message.contains(text) || e.key.contains(text) || e.exception.contains(text))
            return true;
    return false;
}

// Base of the suites that run against the Firebird test server: the database lock and the
// admin connection for the whole test, an empty log history, and stores owned by the fixture
// (disposed, and their worker threads ended, before the next test touches the tables).
class FirebirdServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_db.isReady()) << m_db.error().toStdString();
        AppLogger::instance().setConsoleEnabled(false);
        AppLogger::instance().clearHistory();
        m_stores.push_back(std::make_unique<FirebirdBD>());
    }

    void TearDown() override {
        for (auto &s : m_stores)
            run(s->dispose());
        m_stores.clear();
        EXPECT_TRUE(FirebirdWorker::waitForAll(std::chrono::seconds(10))) << "a Firebird worker did not end";
    }

    FirebirdBD &store() { return *m_stores.front(); }
    FirebirdBD &newStore() { return *m_stores.emplace_back(std::make_unique<FirebirdBD>()); }

    bool connect(FirebirdBD &target) {
        const FirebirdTestConfig &c = m_db.config();
        return run(target.connectAndVerify(c.database, c.host, c.password, c.port, c.user));
    }
    bool connect() { return connect(store()); }

    FirebirdTestDb m_db;
    std::vector<std::unique_ptr<FirebirdBD>> m_stores;
};

} // namespace corvane::test
