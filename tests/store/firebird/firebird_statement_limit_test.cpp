#include "firebird_test_support.h"
#include "tcp_proxy.h"

#include "store/firebird/firebird_bd.h"
#include "store/firebird/firebird_worker.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

Configuracion row(const QString &nombre, const QString &valor) {
    Configuracion c;
    c.nombre = nombre;
    c.valor = valor;
    c.empresaApiId = 7;
    c.sucursalApiId = 3;
    return c;
}

class FirebirdStatementLimitTest : public FirebirdServerTest {
protected:
    void SetUp() override {
        FirebirdServerTest::SetUp();
        ASSERT_TRUE(m_db.reset(FirebirdTestDb::Schema::migrated)) << m_db.error().toStdString();
    }

    QString storedValue(const QString &nombre) {
        const QList<QVariantMap> rows =
            m_db.rows(QStringLiteral("SELECT VALOR FROM CONFIGURACIONES WHERE NOMBRE = ?"), {nombre});
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.first().value(QStringLiteral("VALOR")).toString();
    }
};

TEST(FirebirdStatementLimitDefaults, EveryStatementHasALimit) {
    const FirebirdTimeLimits limits;
    EXPECT_EQ(limits.statement, 60000ms);
}

// The server freezes after the probe answered: the statement gives up at its limit instead of
// holding its caller (and the caller's lock) for ever; the store is free at once and works
// again on a new connection while the old worker is still stuck.
TEST_F(FirebirdStatementLimitTest, AServerThatFreezesAfterTheProbeFailsTheStatementInBoundedTime) {
    TcpProxy proxy(quint16(m_db.config().port));
    store().setTimeLimits(shortLimits());
    const FirebirdTestConfig &c = m_db.config();
    ASSERT_TRUE(
        run(store().connectAndVerify(c.database, QStringLiteral("127.0.0.1"), c.password, proxy.port(), c.user)));
    ASSERT_TRUE(run(store().ping()));

    int frozen = 0;
    store().setBeforeStatementForTests([&proxy, &frozen] {
        proxy.freeze();
        ++frozen;
    });
    QElapsedTimer clock;
    clock.start();
    const FirebirdRead<Configuracion> read = run(store().getConfiguracion(QStringLiteral("SYNC"), 7, 3));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(frozen, 1) << "the probe before the statement answered";
    EXPECT_TRUE(read.failed);
    EXPECT_TRUE(read.error.startsWith(QStringLiteral("La sentencia de Firebird no terminó en 1500 ms")))
        << read.error.toStdString();
    EXPECT_FALSE(store().hasConnection());
    store().setBeforeStatementForTests({});

    // The next call does not queue behind the stuck statement.
    clock.restart();
    EXPECT_FALSE(run(store().ensureConnected()));
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(connect());
    EXPECT_TRUE(run(store().insertConfiguracion(row(QStringLiteral("SYNC"), QStringLiteral("1")))));
    EXPECT_EQ(storedValue(QStringLiteral("SYNC")), QStringLiteral("1"));

    proxy.closeAll();
}

// Another connection (the external service) holds a row lock: the write waits no longer than
// the statement limit, and when the lock goes away later the abandoned write is rolled back,
// never committed behind the caller's back.
TEST_F(FirebirdStatementLimitTest, AWriteWaitingOnARowLockGivesUpAndIsNeverCommittedLate) {
    ASSERT_TRUE(connect());
    ASSERT_TRUE(run(store().insertConfiguracion(row(QStringLiteral("BLOQUEO"), QStringLiteral("antes")))));
    store().setTimeLimits(shortLimits());

    const FirebirdTestConfig &c = m_db.config();
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("lock_holder"));
        holder.setHostName(c.host);
        holder.setPort(c.port);
        holder.setDatabaseName(c.database);
        holder.setUserName(c.user);
        holder.setPassword(c.password);
        ASSERT_TRUE(holder.open()) << holder.lastError().text().toStdString();
        ASSERT_TRUE(holder.transaction());
        {
            QSqlQuery lock(holder);
            ASSERT_TRUE(lock.exec(QStringLiteral("UPDATE CONFIGURACIONES SET VALOR = 'servicio' WHERE NOMBRE = "
                                                 "'BLOQUEO'")))
                << lock.lastError().text().toStdString();
        }

        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(run(store().updateConfiguracion(row(QStringLiteral("BLOQUEO"), QStringLiteral("programa")))));
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_FALSE(store().hasConnection());

        ASSERT_TRUE(holder.rollback()); // the lock goes; the abandoned write may now run
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lock_holder"));

    // The abandoned worker finishes its write, rolls it back and ends.
    EXPECT_TRUE(FirebirdWorker::waitForAll(std::chrono::seconds(10)));
    EXPECT_EQ(storedValue(QStringLiteral("BLOQUEO")), QStringLiteral("antes"));

    ASSERT_TRUE(connect());
    EXPECT_TRUE(run(store().updateConfiguracion(row(QStringLiteral("BLOQUEO"), QStringLiteral("programa")))));
    EXPECT_EQ(storedValue(QStringLiteral("BLOQUEO")), QStringLiteral("programa"));
}

} // namespace
