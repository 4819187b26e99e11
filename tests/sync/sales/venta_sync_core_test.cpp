#include "sync/sales/sales_fixture.h"

#include "sync/background/ventas_task_runner.h"
#include "sync/job/cancelled_sync_exception.h"
#include "sync/sales/venta_sync_core.h"

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

const QString kOrdersPath = QStringLiteral("/Ventas/GetListByFechaActualizacion");

// The background pass works on SQLite alone.
class VentaSyncCoreTest : public SalesFixture {
protected:
    SalesStoreKind storeKind() const override { return SalesStoreKind::sqlite; }
    void SetUp() override {
        SalesFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Clock::setForTests([] { return QDateTime(QDate(2025, 3, 31), QTime(12, 0)); });
        VentaSyncCore::setSqliteDB(sqlite.get());
    }
    void TearDown() override {
        VentaSyncCore::resetForTests();
        SalesFixture::TearDown();
    }
    static void run(bool force, bool cancelled = false) {
        auto token = std::make_shared<CancellationToken>(QStringLiteral("Tarea cancelada por el planificador"));
        if (cancelled)
            token->cancel();
        waitTask(VentaSyncCore::performSync(force, token));
    }
    QStringList coreMessages() { return messages(VentaSyncCore::kKey); }
};

TEST_F(VentaSyncCoreTest, AnEightDayWindowInTwoChunksStoredPushedAndStamped) {
    platform.addVenta(orderJson(801, QStringLiteral("B-801")), QDateTime(QDate(2025, 3, 30), QTime(9, 0)));
    run(false);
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
    bool mobileSummary = false;
    for (const LogEntry &e : AppLogger::instance().history())
        mobileSummary = mobileSummary || (e.key.isEmpty() && e.title == QStringLiteral("MOBILE_SYNC_SALES"));
    EXPECT_TRUE(mobileSummary) << "the push writes its summary under the background title";

    run(false);
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("B-801")), 1);
}

TEST_F(VentaSyncCoreTest, AForcedPassIsStillGatedByTheSettingAndWritesNoStamp) {
    platform.addVenta(orderJson(802, QStringLiteral("B-802")), QDateTime(QDate(2025, 3, 30), QTime(9, 0)));
    setSetting(QStringLiteral("SYNC_VENTAS"), QStringLiteral("N"));
    run(true);
    EXPECT_EQ(coreMessages(),
              QStringList{QStringLiteral("SINCRONIZACIÓN AUTOMÁTICA DE VENTAS DESHABILITADA, OMITIENDO...")});
    EXPECT_TRUE(platform.requestsTo("GET", kOrdersPath).isEmpty());

    setSetting(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S"));
    run(true);
    EXPECT_TRUE(coreMessages().contains(QStringLiteral("🔄 VENTAS AUTO [12:00:00]")));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("B-802")), 1);
    EXPECT_TRUE(setting(QStringLiteral("ULTIMA_SINCRONIZACION_VENTAS")).isEmpty());
}

TEST_F(VentaSyncCoreTest, FailuresEndInALogLineAndOnlyACancelledTokenFails) {
    platform.failAlways("GET", kOrdersPath, PlatformFault::html500());
    run(false);
    const QStringList lines = coreMessages();
    EXPECT_TRUE(lines.contains(QStringLiteral("ℹ️ Sin ventas nuevas")));
    EXPECT_EQ(
        countStartingWith(QStringLiteral("⚠️ Último error al obtener ventas: Exception: Error al obtener ventas: "
                                         "500")),
        1);

    Preferences::setUserId(0);
    run(false);
    EXPECT_TRUE(coreMessages().contains(QStringLiteral("❌ Usuario No autenticado. Abortando sincronización.")));

    VentaSyncCore::setSqliteDB(nullptr);
    run(false);
    EXPECT_TRUE(coreMessages().contains(QStringLiteral("❌ Base de datos no inicializada. (VentasSyncCore).")));

    try {
        run(false, true);
        FAIL() << "no failure";
    } catch (const CancelledSyncException &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("Tarea cancelada por el planificador"));
    }
}

TEST_F(VentaSyncCoreTest, TheTaskRunnerHandsTheDatabaseAndRunsThePass) {
    const VentasTaskRunner runner = backgroundVentasRunner();
    VentaSyncCore::setSqliteDB(nullptr);
    runner.setDatabase(sqlite.get());
    EXPECT_EQ(VentaSyncCore::sqliteDB(), sqlite.get());
    platform.addVenta(orderJson(803, QStringLiteral("B-803")), QDateTime(QDate(2025, 3, 30), QTime(9, 0)));
    waitTask(runner.performSync(false, std::make_shared<CancellationToken>(QStringLiteral("x"))));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("B-803")), 1);
}

} // namespace
} // namespace corvane::test
