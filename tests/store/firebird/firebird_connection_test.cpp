#include "firebird_test_support.h"
#include "tcp_proxy.h"

#include "store/firebird/firebird_bd.h"
#include "store/firebird/firebird_log.h"
#include "store/firebird/firebird_worker.h"
#include "support/temp_dir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

class FirebirdConnectionTest : public FirebirdServerTest {};

TEST(FirebirdTimeLimitsDefaults, AreTheProductionValues) {
    const FirebirdTimeLimits limits;
    EXPECT_EQ(limits.attach, 8000ms);
    EXPECT_EQ(limits.verify, 8000ms);
    EXPECT_EQ(limits.probe, 5000ms);
}

TEST_F(FirebirdConnectionTest, EmptyPathWarnsAndAttachesNothing) {
    const FirebirdTestConfig &c = m_db.config();
    EXPECT_FALSE(run(store().connectAndVerify(QString(), c.host, c.password, c.port, c.user)));
    const auto entries = entriesWithKey(QStringLiteral("FIREBIRD_CONNECTION_ERROR"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().level, LogLevel::warning);
    EXPECT_EQ(entries.first().message, QStringLiteral("La ruta de la base de datos no puede estar vacía."));
    EXPECT_FALSE(store().hasConnection());
    EXPECT_EQ(m_db.ownAttachmentCount(), 0);
}

// A store destroyed while calls are awaited fails them (their awaiters go on, with an error)
// instead of leaving them waiting for ever with whatever locks they hold.
TEST_F(FirebirdConnectionTest, DestroyedStoreFailsTheCallsInFlight) {
    auto doomed = std::make_unique<FirebirdBD>();
    const FirebirdTestConfig &c = m_db.config();
    ASSERT_TRUE(run(doomed->connectAndVerify(c.database, c.host, c.password, c.port, c.user)));
    QCoro::Task<bool> probe = doomed->ping();
    QCoro::Task<FirebirdRead<Configuracion>> read = doomed->getConfiguracion(QStringLiteral("EMAIL"), 1, 1);
    ASSERT_FALSE(probe.isReady());
    ASSERT_FALSE(read.isReady());
    doomed.reset();
    ASSERT_TRUE(probe.isReady()) << "the awaiter of the probe was dropped";
    ASSERT_TRUE(read.isReady()) << "the awaiter of the read was dropped";
    EXPECT_FALSE(run(std::move(probe)));
    EXPECT_TRUE(run(std::move(read)).failed);
}

TEST_F(FirebirdConnectionTest, ConnectsProbesAndDisposes) {
    ASSERT_TRUE(connect());
    EXPECT_TRUE(store().hasConnection());
    EXPECT_TRUE(run(store().ping()));
    EXPECT_TRUE(run(store().ensureConnected()));
    EXPECT_EQ(m_db.ownAttachmentCount(), 1);

    run(store().dispose());
    EXPECT_FALSE(store().hasConnection());
    EXPECT_FALSE(run(store().ping()));
    EXPECT_EQ(m_db.ownAttachmentCount(), 0);
    // A second dispose has nothing to do and says nothing.
    run(store().dispose());
    EXPECT_EQ(countWithKey(QStringLiteral("FIREBIRD_DISCONNECTION_ERROR")), 0);
    EXPECT_FALSE(logMentions(m_db.config().password));
}

TEST_F(FirebirdConnectionTest, ReconnectingKeepsOneAttachment) {
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(connect()) << "attempt " << i;
    EXPECT_EQ(m_db.ownAttachmentCount(), 1);
}

// Bad connection data: each gives false, one info entry "Error al conectar a Firebird: ..."
// and nothing else; the password never reaches the log.
TEST_F(FirebirdConnectionTest, BadConnectionDataFailsWithTheConnectMessage) {
    TempDir dir;
    const QString notADatabase = dir.file(QStringLiteral("notes.fdb"));
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a Firebird database\n");
    }
    QFile::setPermissions(notADatabase,
                          QFile::permissions(notADatabase) | QFileDevice::ReadOther | QFileDevice::WriteOther);
    const FirebirdTestConfig &c = m_db.config();
    struct Case {
        const char *name;
        QString path;
        QString password;
        std::optional<int> port;
    };
    const Case cases[] = {
        {"wrong password", c.database, c.password + QStringLiteral("-wrong"), c.port},
        {"not a database", notADatabase, c.password, c.port},
        {"missing database", dir.file(QStringLiteral("missing.fdb")), c.password, c.port},
        {"closed port", c.database, c.password, 1},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        AppLogger::instance().clearHistory();
        FirebirdBD &s = newStore();
        EXPECT_FALSE(run(s.connectAndVerify(tc.path, c.host, tc.password, tc.port, c.user)));
        EXPECT_FALSE(s.hasConnection());
        const auto entries = entriesWithKey(QStringLiteral("FIREBIRD_CONNECTION_ERROR"));
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.first().level, LogLevel::info);
        EXPECT_TRUE(entries.first().message.startsWith(QStringLiteral("Error al conectar a Firebird: ")))
            << entries.first().message.toStdString();
        EXPECT_GT(entries.first().message.size(), QStringLiteral("Error al conectar a Firebird: ").size());
        EXPECT_EQ(AppLogger::instance().history().size(), 1u);
        EXPECT_FALSE(logMentions(tc.password));
    }
    EXPECT_EQ(m_db.ownAttachmentCount(), 0);
}

// A port that accepts connections and never answers: the attach is abandoned at the limit
// while the event loop keeps turning, and the stuck worker ends on its own once the peer
// goes away.
TEST_F(FirebirdConnectionTest, BlackHoleAttachGivesUpAtTheLimitWithoutBlockingTheLoop) {
    TcpProxy blackHole(0);
    ASSERT_NE(blackHole.port(), 0);
    store().setTimeLimits(shortLimits());

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);

    QElapsedTimer clock;
    clock.start();
    const bool ok = run(store().connectAndVerify(m_db.config().database, QStringLiteral("127.0.0.1"),
                                                 m_db.config().password, blackHole.port(), m_db.config().user));
    const qint64 elapsed = clock.elapsed();
    EXPECT_FALSE(ok);
    EXPECT_GE(elapsed, 350);
    EXPECT_LT(elapsed, 3000);
    EXPECT_GE(ticks, 15) << "the event loop did not run during the attach";
    EXPECT_GE(blackHole.acceptedCount(), 1);

    const auto entries = entriesWithKey(QStringLiteral("FIREBIRD_CONNECTION_ERROR"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().level, LogLevel::info);
    EXPECT_EQ(entries.first().message,
              QStringLiteral("Error al conectar a Firebird: Tiempo de espera agotado: el servidor Firebird no "
                             "respondió en 400 ms."));
    EXPECT_FALSE(store().hasConnection());

    // The store works again at once on a fresh worker, while the old one is still stuck.
    ASSERT_TRUE(connect());
    EXPECT_TRUE(run(store().ping()));

    blackHole.closeAll();
}

// The same with the production limit of 8 s; run by hand with --gtest_also_run_disabled_tests.
TEST_F(FirebirdConnectionTest, DISABLED_BlackHoleAttachWithTheProductionLimit) {
    TcpProxy blackHole(0);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(100);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(run(store().connectAndVerify(m_db.config().database, QStringLiteral("127.0.0.1"),
                                              m_db.config().password, blackHole.port(), m_db.config().user)));
    const qint64 elapsed = clock.elapsed();
    std::printf("attach gave up after %lld ms; the event loop ticked %d times meanwhile\n", elapsed, ticks);
    EXPECT_GE(elapsed, 7900);
    EXPECT_LT(elapsed, 9500);
    EXPECT_GE(ticks, 70);
    blackHole.closeAll();
}

// A connection cut from the server side: every later probe fails with the entry, nothing
// reconnects by itself, and a new connect works.
TEST_F(FirebirdConnectionTest, ServerSideDetachLeavesTheStoreDeadUntilTheNextConnect) {
    ASSERT_TRUE(connect());
    ASSERT_EQ(m_db.ownAttachmentCount(), 1);
    ASSERT_TRUE(m_db.killOwnAttachments()) << m_db.error().toStdString();

    EXPECT_FALSE(run(store().ping()));
    EXPECT_FALSE(run(store().ensureConnected()));
    EXPECT_FALSE(run(store().ensureConnected()));
    const auto entries = entriesWithKey(QStringLiteral("FIREBIRD_NO_CONNECTION"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.first().level, LogLevel::info);
    EXPECT_EQ(entries.first().message, QStringLiteral("No hay conexión activa a Firebird."));
    EXPECT_EQ(m_db.ownAttachmentCount(), 0);

    ASSERT_TRUE(connect());
    EXPECT_TRUE(run(store().ensureConnected()));
}

// A server that stops answering in the middle of a session: the probe gives up at its limit
// and the store drops the stuck connection instead of waiting on it.
TEST_F(FirebirdConnectionTest, ProbeOfAFrozenServerGivesUpAndDropsTheConnection) {
    TcpProxy proxy(quint16(m_db.config().port));
    store().setTimeLimits(shortLimits());
    const FirebirdTestConfig &c = m_db.config();
    ASSERT_TRUE(
        run(store().connectAndVerify(c.database, QStringLiteral("127.0.0.1"), c.password, proxy.port(), c.user)));
    ASSERT_TRUE(run(store().ping()));

    proxy.freeze();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(run(store().ensureConnected()));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(countWithKey(QStringLiteral("FIREBIRD_NO_CONNECTION")), 1);
    EXPECT_FALSE(store().hasConnection());
    // Later operations fail fast: nothing waits behind the stuck request.
    clock.restart();
    EXPECT_FALSE(run(store().ensureConnected()));
    EXPECT_LT(clock.elapsed(), 200);

    proxy.closeAll();
}

} // namespace
