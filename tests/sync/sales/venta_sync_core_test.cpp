/*
 * Runs whole background sales passes through VentaSyncCore over a SQLite store, with doubles in
 * place of the platform and the ERP and the clock held at one moment. A test puts orders on the
 * platform double, runs a pass, then judges it by the core's log lines, the ERP registrations, the
 * local links and the ULTIMA_SINCRONIZACION_VENTAS setting. Tests that must act in the middle of a
 * pass hook a log line and do their work when it is written. Such hooks capture test locals, so
 * they are forgotten before those locals go away, and the core is shut down before the fixture
 * below it is torn down.
 */
#include "sync/sales/sales_fixture.h"

#include "store/sqlite/daos/configuraciones_dao.h"
#include "sync/background/ventas_task_runner.h"
#include "sync/job/cancelled_sync_exception.h"
#include "sync/sales/venta_sync_core.h"

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

const QString kOrdersPath = QStringLiteral("/Ventas/GetListByFechaActualizacion");
// Start of the line logged once a sale is in the ERP; the shutdown test hooks it to step in
// between one sale and the next.
const QString kRegistered = QStringLiteral("Venta registrada exitosamente en el ERP - Folio: ");

// The background pass works on SQLite alone.
class VentaSyncCoreTest : public SalesFixture {
protected:
    SalesStoreKind storeKind() const override { return SalesStoreKind::sqlite; }
    void SetUp() override {
        SalesFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // checked here. The core is then left null, which TearDown allows for because it still
        // runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The expected lines are built on this moment: the title shows 12:00:00 and the range runs
        // from 2025-03-24, seven days before, to 2025-04-01, one day after.
        Clock::setForTests([] { return QDateTime(QDate(2025, 3, 31), QTime(12, 0)); });
        core = std::make_unique<VentaSyncCore>(session, sqlite);
    }
    void TearDown() override {
        // The shutdown is awaited while the core and its stores still exist. A test may already
        // have destroyed the core, hence the null check.
        if (core)
            waitTask(core->shutdown());
        core.reset();
        forgetLogHooks();
        SalesFixture::TearDown();
    }
    // Makes a new token per pass, so cancelling one run does not touch the next. waitTask rethrows
    // what the pass threw, which lets callers use EXPECT_THROW on run itself. With cancelled set,
    // the token is cancelled before the pass begins.
    void run(bool force, bool cancelled = false) {
        auto token = std::make_shared<CancellationToken>(QStringLiteral("Tarea cancelada por el planificador"));
        if (cancelled)
            token->cancel();
        waitTask(core->performSync(force, token));
    }
    QStringList coreMessages() { return messages(VentaSyncCore::kKey); }
    std::unique_ptr<VentaSyncCore> core;
};

TEST_F(VentaSyncCoreTest, AnEightDayWindowInTwoChunksStoredPushedAndStamped) {
    platform.addVenta(orderJson(801, QStringLiteral("B-801")), QDateTime(QDate(2025, 3, 30), QTime(9, 0)));
    run(false);
    // The range is asked for in two chunks: one request for each, with a single 500 ms pause
    // between them and none after the last.
    EXPECT_EQ(platform.requestsTo("GET", kOrdersPath).size(), 2);
    EXPECT_EQ(pauses(), (std::vector<std::chrono::milliseconds>{500ms}));
    const QStringList lines = coreMessages();
    EXPECT_TRUE(lines.contains(QStringLiteral("🔄 VENTAS AUTO [12:00:00]")));
    EXPECT_TRUE(lines.contains(QStringLiteral("📅 Rango: 2025-03-24 → 2025-04-01")));
    EXPECT_TRUE(lines.contains(QStringLiteral("📤 Velnor: 1 ventas enviadas correctamente, 0 con error")));
    EXPECT_TRUE(lines.contains(QStringLiteral("✅ Sincronización completada en 0s")));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("B-801")), 1);
    EXPECT_EQ(localLinks(801).size(), 1u);
    EXPECT_FALSE(setting(QStringLiteral("ULTIMA_SINCRONIZACION_VENTAS")).isEmpty());
    // The summary belongs to the push and has an empty key, so coreMessages would not show it; the
    // whole history is searched instead.
    bool mobileSummary = false;
    for (const LogEntry &e : AppLogger::instance().history())
        mobileSummary = mobileSummary || (e.key.isEmpty() && e.title == QStringLiteral("MOBILE_SYNC_SALES"));
    EXPECT_TRUE(mobileSummary) << "the push writes its summary under the background title";

    // The order is still on the platform in the second pass. The count covers both passes, so 1
    // means the sale was not registered again.
    run(false);
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("B-801")), 1);
}

TEST_F(VentaSyncCoreTest, AForcedPassIsStillGatedByTheSettingAndWritesNoStamp) {
    platform.addVenta(orderJson(802, QStringLiteral("B-802")), QDateTime(QDate(2025, 3, 30), QTime(9, 0)));
    setSetting(QStringLiteral("SYNC_VENTAS"), QStringLiteral("N"));
    run(true);
    // The whole list is compared, not just searched: a disabled pass must log this one line and
    // stop before it asks for orders.
    EXPECT_EQ(coreMessages(),
              QStringList{QStringLiteral("SINCRONIZACIÓN AUTOMÁTICA DE VENTAS DESHABILITADA, OMITIENDO...")});
    EXPECT_TRUE(platform.requestsTo("GET", kOrdersPath).isEmpty());

    setSetting(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S"));
    run(true);
    EXPECT_TRUE(coreMessages().contains(QStringLiteral("🔄 VENTAS AUTO [12:00:00]")));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("B-802")), 1);
    // This pass registered its sale, yet the stamp stays empty: force leaves the setting alone,
    // while the unforced pass in the test above fills it.
    EXPECT_TRUE(setting(QStringLiteral("ULTIMA_SINCRONIZACION_VENTAS")).isEmpty());
}

TEST_F(VentaSyncCoreTest, FailuresEndInALogLineAndOnlyACancelledTokenFails) {
    platform.failAlways("GET", kOrdersPath, PlatformFault::html500());
    // A failed fetch must not escape from run: the pass ends normally, reports no new sales and
    // keeps the last error as a warning.
    run(false);
    const QStringList lines = coreMessages();
    EXPECT_TRUE(lines.contains(QStringLiteral("ℹ️ Sin ventas nuevas")));
    EXPECT_EQ(
        countStartingWith(QStringLiteral("⚠️ Último error al obtener ventas: Exception: Error al obtener ventas: "
                                         "500")),
        1);

    // User id 0 counts as nobody signed in; the pass logs that and returns without throwing.
    Preferences::setUserId(0);
    run(false);
    EXPECT_TRUE(coreMessages().contains(QStringLiteral("❌ Usuario No autenticado. Abortando sincronización.")));

    // The user id is still 0 here, so the missing database must be reported even when the user is
    // missing too.
    core->setSqliteDB(nullptr);
    run(false);
    EXPECT_TRUE(coreMessages().contains(QStringLiteral("❌ Base de datos no inicializada. (VentasSyncCore).")));

    try {
        // Database and user are both still missing, conditions that ended the earlier runs
        // quietly. A cancelled token must throw all the same, and the exception carries the
        // token's own reason.
        run(false, true);
        FAIL() << "no failure";
    } catch (const CancelledSyncException &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("Tarea cancelada por el planificador"));
    }
}

TEST_F(VentaSyncCoreTest, TheTaskRunnerHandsTheDatabaseAndRunsThePass) {
    const VentasTaskRunner runner = backgroundVentasRunner(*core);
    // The core's database is cleared first, so the check below can pass only if the runner hands
    // its database on to this same core.
    core->setSqliteDB(nullptr);
    runner.setDatabase(sqlite);
    EXPECT_EQ(core->sqliteDB(), sqlite);
    platform.addVenta(orderJson(803, QStringLiteral("B-803")), QDateTime(QDate(2025, 3, 30), QTime(9, 0)));
    waitTask(runner.performSync(false, std::make_shared<CancellationToken>(QStringLiteral("x"))));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("B-803")), 1);
}

// The database of a running pass may be replaced or dropped by its owner: the pass goes on with
// the one it began with (stores, pushes and stamps there) and lets it go at its end.
TEST_F(VentaSyncCoreTest, ADatabaseReplacedOrDroppedDuringAPassStaysAliveToItsEnd) {
    struct Case {
        const char *name;
        bool replace;
        qint64 order;
    };
    // Both cases share one core, so each has its own order id: a link or registration left by the
    // first cannot satisfy the checks of the second.
    for (const Case &c : {Case{"replaced", true, 811}, Case{"dropped", false, 812}}) {
        SCOPED_TRACE(c.name);
        const QString noOrden = QStringLiteral("D-%1").arg(c.order);
        platform.addVenta(orderJson(c.order, noOrden), QDateTime(QDate(2025, 3, 30), QTime(9, 0)));
        std::shared_ptr<CorvaneErpBd> own = openSqlite();
        const std::weak_ptr<CorvaneErpBd> old = own;
        core->setSqliteDB(own);
        const std::shared_ptr<CorvaneErpBd> next = c.replace ? std::shared_ptr<CorvaneErpBd>(openSqlite()) : nullptr;
        // The hook runs inside the pass, once it has begun its work. After it, neither the core
        // nor the test holds the old database, so whatever keeps it alive from there is the pass.
        onLogged(QStringLiteral("💾 Sincronizando "), [&] {
            core->setSqliteDB(next);
            own.reset(); // the test lets go of it too
        });
        // Without this, the completion line of an earlier case would satisfy the check below.
        AppLogger::instance().clearHistory();
        run(false);
        // The hook captures variables of this loop turn by reference and would also fire in the
        // second run below, so it goes as soon as the pass ends.
        forgetLogHooks();
        EXPECT_TRUE(old.expired()) << "the pass still holds the database";
        EXPECT_TRUE(coreMessages().contains(QStringLiteral("✅ Sincronización completada en 0s")));
        EXPECT_EQ(sales.registrationsOf(noOrden), 1);
        EXPECT_EQ(localLinks(c.order).size(), 1u);
        EXPECT_EQ(core->sqliteDB(), next);
        if (next) {
            // The platform service made over the old database is not reused over the new one.
            const std::shared_ptr<CorvaneApiService> before = core->apiService();
            // Keeping a reference to the earlier service also keeps its address in use, so a
            // different pointer below does mean another object.
            ASSERT_NE(before, nullptr);
            run(false);
            EXPECT_NE(core->apiService(), before);
            waitTask(next->close());
        }
    }
}

// Signing in to another account: the next pass's requests carry the second account's token and
// branch, never the first one's.
TEST_F(VentaSyncCoreTest, ASessionChangeMakesTheNextPassUseTheNewAccount) {
    // The first pass makes the core sign in and keep a service for the first account; without it
    // there would be nothing stale to reuse.
    run(false);
    const QList<RecordedRequest> before = platform.requestsTo("GET", kOrdersPath);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(platformTokenUser(before.last()), kPlatformUser);
    ASSERT_NE(core->apiService(), nullptr);

    const QString second = QStringLiteral("segunda@corvane.example.com");
    platform.addUser({second, QStringLiteral("Otra-Clave-9"), 9, 4, 6, QStringLiteral("ADMIN"), second});
    // Settings are stored by company and branch. The second account works in 4 and 6, so it needs
    // its own SYNC_VENTAS row to let its pass through.
    waitTask(sqlite->configuracionesDao().saveDataResponsive(
        Configuracion{std::nullopt, 4, 6, QStringLiteral("SYNC_VENTAS"), QStringLiteral("S"), std::nullopt}));
    // What a sign-out and the sign-in of the second account leave in the preferences.
    Preferences::setToken(QString());
    Preferences::setUsername(second);
    Preferences::setPassword(OpenEncrypter().encripter(QStringLiteral("Otra-Clave-9")));
    Preferences::setUserId(9);
    Preferences::setEmpresaId(4);
    Preferences::setSucursalId(6);
    session.changed();
    // The service is dropped as soon as the session reports the change, not when the next pass
    // starts.
    EXPECT_EQ(core->apiService(), nullptr);
    platform.clearRequests();

    run(false);
    const QList<RecordedRequest> after = platform.requestsTo("GET", kOrdersPath);
    ASSERT_FALSE(after.isEmpty());
    for (const RecordedRequest &r : after) {
        EXPECT_EQ(platformTokenUser(r), second);
        EXPECT_EQ(r.query.queryItemValue(QStringLiteral("sucursal_id")), QStringLiteral("6"));
    }
    for (const RecordedRequest &r : platform.requestsTo("POST", QStringLiteral("/Login/Login")))
        EXPECT_FALSE(r.body.contains(kPlatformUser.toUtf8())) << "logged in again as the first account";
}

// Shutdown cancels a running pass between two sales (the sale in hand is finished) and waits
// for its end; later passes end cancelled at once. An object destroyed during a pass leaves a
// pass that ends cancelled on its own.
TEST_F(VentaSyncCoreTest, ShutdownAndDestructionDuringAPass) {
    for (int i = 0; i < 3; ++i)
        platform.addVenta(orderJson(821 + i, QStringLiteral("C-%1").arg(i)),
                          QDateTime(QDate(2025, 3, 30), QTime(9, 0)));
    // Declared outside the hook because the shutdown starts inside the pass but is awaited after
    // it; an empty optional would mean that the hook did not run.
    std::optional<QCoro::Task<>> stopping;
    onLogged(kRegistered, [&] { stopping.emplace(core->shutdown()); });
    EXPECT_THROW(run(false), CancelledSyncException);
    forgetLogHooks();
    ASSERT_TRUE(stopping.has_value());
    waitTask(std::move(*stopping));
    EXPECT_EQ(core->runningPasses(), 0);
    // One of the three sales: the one being registered when shutdown was called. The other two
    // were not begun.
    EXPECT_EQ(sales.registrations().size(), 1);
    EXPECT_TRUE(coreMessages().contains(QStringLiteral("Sincronización de ventas cancelada")));
    EXPECT_TRUE(setting(QStringLiteral("ULTIMA_SINCRONIZACION_VENTAS")).isEmpty());

    platform.clearRequests();
    EXPECT_THROW(run(false), CancelledSyncException);
    EXPECT_TRUE(platform.requestsTo("GET", kOrdersPath).isEmpty());

    // A core that was shut down stays cancelled, so the second half needs a new one.
    core = std::make_unique<VentaSyncCore>(session, sqlite);
    onLogged(kRegistered, [this] { core.reset(); });
    // The task is held here rather than in the core, because the hook destroys the core while the
    // pass is still running.
    QCoro::Task<> pass = core->performSync(false, std::make_shared<CancellationToken>(QStringLiteral("x")));
    EXPECT_THROW(waitTask(std::move(pass)), CancelledSyncException);
    forgetLogHooks();
    EXPECT_EQ(core, nullptr);
    // One sale from the first pass plus one from this one. The third is still not registered.
    EXPECT_EQ(sales.registrations().size(), 2);
}

} // namespace
} // namespace corvane::test
