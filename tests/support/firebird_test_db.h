#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace corvane::test {

// Where the Firebird test server is, from CORVANE_FB_HOST, CORVANE_FB_PORT,
// CORVANE_FB_DATABASE, CORVANE_FB_USER and CORVANE_FB_PASSWORD (scripts/firebird-test-server.sh
// start <dir> prints them; the CI script exports them before ctest).
struct FirebirdTestConfig {
    QString host;
    int port = 3050;
    QString database;
    QString user;
    QString password;
};

// The configuration, or nothing with the reason in `why`.
std::optional<FirebirdTestConfig> firebirdTestConfig(QString *why = nullptr);

// The test database of the Firebird suites. While it exists it holds a lock that other test
// processes using the same database wait for, so tests that run in parallel (ctest -j) never
// see each other's tables. It keeps an administrative connection of its own on the calling
// thread, apart from the connections of the code under test.
//
//     FirebirdTestDb db;
//     ASSERT_TRUE(db.isReady()) << db.error().toStdString();
//     ASSERT_TRUE(db.reset(FirebirdTestDb::Schema::migrated));
class FirebirdTestDb {
public:
    // What reset() leaves behind.
    enum class Schema {
        // The seven tables the installation must already have, without the program's columns
        // (the state before the first migration).
        base,
        // The seven tables with the program's columns, and CATEGORIAS and ETIQUETAS.
        migrated,
    };

    FirebirdTestDb();
    ~FirebirdTestDb();
    FirebirdTestDb(const FirebirdTestDb &) = delete;
    FirebirdTestDb &operator=(const FirebirdTestDb &) = delete;

    bool isReady() const { return m_ready; }
    // Why the database cannot be used (missing variables, failed attach, failed statement).
    QString error() const { return m_error; }
    const FirebirdTestConfig &config() const { return m_config; }

    // Empty tables of the given shape. Tables that already have exactly that shape are only
    // emptied (fast); others are dropped and created.
    bool reset(Schema schema);

    // Plain statements on the administrative connection; false / empty with error() set on a
    // failure.
    bool exec(const QString &sql, const QVariantList &params = {});
    QList<QVariantMap> rows(const QString &sql, const QVariantList &params = {});
    qint64 count(const QString &sql, const QVariantList &params = {});

    bool tableExists(const QString &table);
    // Column names of a table, in position order.
    QStringList columns(const QString &table);
    // The SQL type name and default source of one column ("VARCHAR(2)", "DEFAULT 'N'").
    QString columnType(const QString &table, const QString &column);

    // Attachments that this process holds on the database besides the fixture's own.
    qint64 ownAttachmentCount();
    // Cuts those attachments from the server side, as a server restart or an administrator
    // would; the code under test then finds its connection dead.
    bool killOwnAttachments();

private:
    bool lock();
    void unlock();
    bool execOn(const QString &sql, const QVariantList &params, QList<QVariantMap> *out);

    FirebirdTestConfig m_config;
    QString m_connectionName;
    QSqlDatabase m_db;
    int m_lockFd = -1;
    bool m_ready = false;
    QString m_error;
};

} // namespace corvane::test
