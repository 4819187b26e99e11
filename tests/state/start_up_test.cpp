/*
 * Drives the application's start-up and shutdown with a recording wiring in place of the engines,
 * and checks which stores were handed over, which periodic passes were started and what was
 * logged. Each test prepares preferences, files or a local TCP server first, then runs startUp()
 * and waits for startUpSettled() before reading the recorded calls. That order matters, because
 * the context is built on first use and the start-up works from what it finds at that moment. The
 * shutdown test is the exception: it closes the context while the start-up is still waiting.
 */
#include "state_fixture.h"

#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/app_stores.h"
#include "store/firebird/firebird_worker.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace corvane::test {
namespace {

// A plain aggregate, so the case tables can write a row as {"SYNC_VENTAS", "S"}. Company and
// branch are given once for the whole list.
struct StoredRow {
    QString nombre;
    QString valor;
};

class StartUpTest : public StateTest {
protected:
    // Rows written before the program starts, through a database object of their own.
    void storeRows(const QList<StoredRow> &rows, qint64 empresa, qint64 sucursal) {
        // Opens the file under the base folder that SetUp set. It is closed again before
        // returning, so the context later opens a finished file and shares no connection with this
        // helper.
        CorvaneErpBd db;
        for (const StoredRow &r : rows) {
            Configuracion c;
            c.empresaApiId = empresa;
            c.sucursalApiId = sucursal;
            c.nombre = r.nombre;
            c.valor = r.valor;
            // Saved one after another, so ids rise in list order. The case where the lowest id
            // decides depends on this.
            await(db.configuracionesDao().save(c));
        }
        await(db.close());
    }
    // Binds a port chosen by the system and releases it, which gives a number with no listener, so
    // a connection is refused instead of hanging.
    static quint16 closedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }
};

// The SQLite mode: which periodic passes the settings rows of the signed-in branch switch on.
TEST_F(StartUpTest, SqliteModeStartsThePassesTheRowsSwitchOn) {
    struct Case {
        const char *name;
        QList<StoredRow> rows;
        qint64 empresa;
        qint64 sucursal;
        QStringList calls;
    };
    // Only the exact value "S" switches a pass on; "s" and "SI" do not. The order in the log is
    // fixed, sales before articles, even where the articles row was stored first. With N saved
    // before S under the same name, N has the lower id and nothing starts.
    const QList<Case> cases = {
        {"sales on, articles off", {{"SYNC_VENTAS", "S"}, {"SYNC_ARTICULOS", "N"}}, 3, 5, {"handStores", "sales"}},
        {"both on", {{"SYNC_ARTICULOS", "S"}, {"SYNC_VENTAS", "S"}}, 3, 5, {"handStores", "sales", "articles"}},
        {"lower-case s and other values", {{"SYNC_VENTAS", "s"}, {"SYNC_ARTICULOS", "SI"}}, 3, 5, {"handStores"}},
        {"the row with the lowest id decides", {{"SYNC_VENTAS", "N"}, {"SYNC_VENTAS", "S"}}, 3, 5, {"handStores"}},
        {"rows of another branch", {{"SYNC_VENTAS", "S"}}, 3, 6, {"handStores"}},
        {"nobody signed in yet", {}, 0, 0, {"handStores"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // restart() keeps the temporary folder, so the previous case's database must be deleted by
        // hand. This comes after restart(), which has closed the context that had the file open.
        QDir(AppPaths::sqliteDir()).removeRecursively();
        // restart() also replaced the preferences, so the sign-in is written again for each case.
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
        storeRows(c.rows, c.empresa, c.sucursal);

        await(context().startUp());
        await(context().startUpSettled());
        EXPECT_EQ(calls->log, c.calls);
        // Compares addresses: the wiring must receive the context's own store objects, not others
        // opened on the same files.
        EXPECT_EQ(calls->sqlite, &context().stores().sqlite());
        EXPECT_EQ(calls->firebird, &context().stores().firebird());
        EXPECT_TRUE(logMessages().contains(AppContext::kMigrated));
        EXPECT_TRUE(context().stores().migration().hasValue());
    }
}

TEST_F(StartUpTest, FirebirdModeConnectsOnlyWithHostAndPath) {
    struct Case {
        const char *name;
        QString host;
        QString path;
        QStringList calls;
        bool warned;
    };
    // A missing host or path is not treated as a failure: the stores are still handed over and no
    // warning is logged. Only a real attempt that fails gives the warning, and then nothing is
    // handed over, so the expected log is empty.
    const QList<Case> cases = {
        {"no host: no attempt, handles set, nothing starts", {}, QStringLiteral("/tmp/x.fdb"), {"handStores"}, false},
        {"no path: no attempt", QStringLiteral("127.0.0.1"), {}, {"handStores"}, false},
        {"unreachable server: warning, no handles",
         QStringLiteral("127.0.0.1"),
         QStringLiteral("/tmp/x.fdb"),
         {},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        Configuration::setUseSyncService(true);
        Configuration::setHostFDB(c.host);
        Configuration::setPathFDB(c.path);
        Configuration::setPortFDB(QString::number(closedPort()));
        Configuration::setUsernameFDB(QStringLiteral("SYSDBA"));
        // Both switches hold S in the SQLite file, yet no case expects "sales" or "articles": in
        // this mode these local rows start nothing.
        storeRows({{"SYNC_VENTAS", "S"}, {"SYNC_ARTICULOS", "S"}}, 0, 0);

        await(context().startUp());
        await(context().startUpSettled());
        EXPECT_EQ(calls->log, c.calls);
        const QList<LogEntry> warnings = AppLogger::instance().historyForKey(QStringLiteral("warning"));
        bool warned = false;
        for (const LogEntry &e : warnings)
            warned = warned || e.message == AppContext::kFirebirdUnreachable;
        EXPECT_EQ(warned, c.warned);
        // The local file is migrated in this mode too.
        EXPECT_TRUE(await(context().stores().migrate()));
    }
}

// The end of the program while the Firebird attach is pending (a server that accepts and never
// answers): the attach fails at once with the closed store's text, the start-up ends without
// the unreachable warning or handing anything over, and the worker, left behind in the driver,
// ends on its own once the server lets go, touching nothing of the closed context.
TEST_F(StartUpTest, ShutdownCutsAPendingAttachShort) {
    QTcpServer blackHole;
    ASSERT_TRUE(blackHole.listen(QHostAddress::LocalHost));
    // The accepted sockets are children of the server but owned here. Declared after the server,
    // the vector is destroyed first, so a socket leaves its parent before the parent would delete
    // it.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&blackHole, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = blackHole.nextPendingConnection())
            held.emplace_back(socket);
    });
    Configuration::setUseSyncService(true);
    Configuration::setHostFDB(QStringLiteral("127.0.0.1"));
    Configuration::setPathFDB(QStringLiteral("/tmp/x.fdb"));
    Configuration::setPortFDB(QString::number(blackHole.serverPort()));
    Configuration::setUsernameFDB(QStringLiteral("SYSDBA"));

    bool settled = false;
    // Has no captures and takes what it needs as parameters, since a coroutine's frame keeps its
    // parameters but not the lambda object. The flag must outlive the task.
    auto settle = [](AppContext &c, bool &flag) -> QCoro::Task<void> {
        co_await c.startUpSettled();
        flag = true;
    };
    // Both tasks run up to their first suspension and are not awaited, which leaves the test free
    // to act while the attach is pending.
    QCoro::Task<void> waiting = settle(context(), settled);
    QCoro::Task<void> startUp = context().startUp();
    // Blocks in the event loop until the server holds a connection, the proof that the attach is
    // under way before the context is closed.
    while (held.empty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_FALSE(settled);

    // From here on context() must not be called, as it would build a new one. The checks below
    // read only the recorded calls and the log, which outlive the context.
    closeContext();
    EXPECT_TRUE(settled);
    EXPECT_EQ(calls->log, QStringList{QStringLiteral("release")}); // nothing handed over before
    const QStringList log = logMessages();
    EXPECT_FALSE(log.contains(AppContext::kFirebirdUnreachable));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Error al conectar a Firebird: La base de datos Firebird se cerró antes de responder.")))
        << log.join(QLatin1Char('\n')).toStdString();

    // Dropping the sockets ends the connection the driver is waiting on. The worker can then
    // finish, and the test waits up to 60 seconds so that it does not run on into the next test.
    held.clear();
    blackHole.close();
    EXPECT_TRUE(FirebirdWorker::waitForAll(std::chrono::seconds(60)));
}

TEST_F(StartUpTest, FailedMigrationIsLoggedAndStartsNothing) {
    // A folder where the database file should be: the file cannot be opened.
    ASSERT_TRUE(QDir().mkpath(AppPaths::sqliteDir() + QStringLiteral("/corvaneErp.sqlite")));
    await(context().startUp());
    await(context().startUpSettled());
    // The stores are handed over even though the migration failed; what must be missing is any
    // "sales" or "articles" entry.
    EXPECT_EQ(calls->log, QStringList{QStringLiteral("handStores")});
    const QList<LogEntry> errors = AppLogger::instance().historyForKey(QStringLiteral("error"));
    ASSERT_FALSE(errors.isEmpty());
    bool found = false;
    // Compared by prefix, because the logged text may go on with the cause.
    for (const LogEntry &e : errors)
        found = found || e.message.startsWith(AppContext::kMigrationFailed);
    EXPECT_TRUE(found);
    EXPECT_TRUE(context().stores().migration().hasError());
}

} // namespace
} // namespace corvane::test
