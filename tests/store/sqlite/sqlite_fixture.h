/*
 * Gives the store tests a database in a temporary folder and turns the store's coroutines into
 * blocking calls. A test usually calls db(), which opens the file on first use, and passes the
 * returned tasks to wait() for the result or to errorOf() for the expected error. RawSqlite
 * reaches the same file over its own Qt connection, so a test can prepare or inspect it
 * independently. The logger is shared by the whole process, so SetUp clears its history before
 * each test.
 */
#pragma once

#include "core/log/app_logger.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/sqlite_error.h"
#include "store/sqlite/sqlite_options.h"
#include "support/await_task.h"
#include "support/temp_dir.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}
// Joining with quote, comma, quote and then adding the outer quotes prints a and b as ["a", "b"].
// An empty list prints as [""], just like a list with one empty string.
inline void PrintTo(const QStringList &list, std::ostream *os) {
    *os << '[' << list.join(QStringLiteral("\", \"")).prepend('"').append('"').toStdString() << ']';
}

namespace corvane::test {

// A plain connection on the test thread, to arrange old files and inspect results
// without going through the store.
class RawSqlite {
public:
    // Qt replaces an existing connection when a name is added again, so the counter gives each
    // object its own: raw_1, raw_2 and so on.
    explicit RawSqlite(const QString &path)
        : m_name(QStringLiteral("raw_") + QString::number(++counter())) {
        // SQLite creates a missing file but not its folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open())
            ADD_FAILURE() << db.lastError().text().toStdString();
    }
    ~RawSqlite() {
        {
            // The handle must go out of scope before removeDatabase, or Qt warns that the
            // connection is still in use. The false argument keeps the look-up from opening it.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // A copy would share the connection name, and the first destructor would remove it for both.
    RawSqlite(const RawSqlite &) = delete;
    RawSqlite &operator=(const RawSqlite &) = delete;

    // Reports failure through the result and lastError() without failing the test, so it suits
    // statements that are expected to fail.
    bool exec(const QString &sql) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql)) {
            m_lastError = q.lastError().text();
            return false;
        }
        return true;
    }
    void run(const QString &sql) { ASSERT_TRUE(exec(sql)) << sql.toStdString() << ": " << m_lastError.toStdString(); }
    // A failed ASSERT returns only from run(), so the remaining statements are still executed.
    void runAll(const QStringList &statements) {
        for (const QString &sql : statements)
            run(sql);
    }
    // Each row as its values joined by "|" (NULL as empty).
    QStringList rows(const QString &sql) {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql)) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return out;
        }
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
    // Gives the whole first row, joined by bars if it has several columns, and a null string if
    // there is none.
    QString value(const QString &sql) {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }
    QString lastError() const { return m_lastError; }

private:
    static int &counter() {
        static int n = 0;
        return n;
    }
    QString m_name;
    QString m_lastError;
};

class SqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLogger::instance().setConsoleEnabled(false);
        AppLogger::instance().clearHistory();
    }
    // "LEVEL|key|message" of every log entry so far (a keyed entry shows its key as title).
    static QStringList logLines() {
        QStringList out;
        for (const LogEntry &e : AppLogger::instance().history())
            out << logLevelName(e.level) + "|" + e.key + "|" + e.message;
        return out;
    }

    QString dbDir() const { return m_dir.path() + QStringLiteral("/CorvaneErp/CorvaneErp"); }
    QString dbPath() const { return dbDir() + QStringLiteral("/corvaneErp.sqlite"); }
    SqliteOptions options(int busyTimeoutMs = SqliteOptions::defaultBusyTimeoutMs) const {
        SqliteOptions o;
        o.directory = dbDir();
        o.busyTimeoutMs = busyTimeoutMs;
        return o;
    }
    std::unique_ptr<CorvaneErpBd> makeDb(int busyTimeoutMs = SqliteOptions::defaultBusyTimeoutMs) const {
        return std::make_unique<CorvaneErpBd>(options(busyTimeoutMs));
    }
    // The object of the test, opened and migrated.
    CorvaneErpBd &db() {
        // Building the object opens nothing, so a trivial statement forces the opening. Later
        // calls return the same object.
        if (!m_db) {
            m_db = makeDb();
            await(m_db->customSelect(QStringLiteral("SELECT 1;")));
        }
        return *m_db;
    }
    template <typename T> static T wait(QCoro::Task<T> task) { return await(std::move(task)); }
    // Overload resolution prefers this non-template version for tasks without a result.
    static void wait(QCoro::Task<void> task) { await(std::move(task)); }

    // The error that `task` ends with (fails the test when it ends without one).
    template <typename T> static SqliteError errorOf(QCoro::Task<T> task) {
        // Only SqliteError is caught; another exception leaves the helper and fails the test.
        try {
            await(std::move(task));
        } catch (const SqliteError &e) {
            return e;
        }
        ADD_FAILURE() << "se esperaba un error";
        return SqliteError(SqliteErrorKind::other, QStringLiteral("sin error"));
    }

    // Declared before m_db so that it is destroyed after it: the database object goes first, then
    // its folder.
    TempDir m_dir;
    std::unique_ptr<CorvaneErpBd> m_db;
};

} // namespace corvane::test
