/*
 * Runs whole sales passes of DesktopVentasSyncService against platform and ERP doubles, once on
 * SQLite and once on Firebird. A pass asks the platform for the orders updated in a date window,
 * one week at a time, stores them and pushes them to the ERP; an automatic pass that succeeds with
 * orders fetched also writes a stamp row. Each test seeds orders and faults, runs a pass and
 * compares its result with the recorded requests, pauses, log lines and registrations. The clock
 * stands at noon on 31 March 2025, which makes windows and log texts exact.
 */
#include "sync/sales/sales_fixture.h"

#include "core/json/date_time_text.h"

#include <QUrlQuery>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

const QString kOrdersPath = QStringLiteral("/Ventas/GetListByFechaActualizacion");

class DesktopVentasSync : public SalesTest {
protected:
    // A skip or fatal failure in the base SetUp() only returns from that function, so it has to be
    // looked at here before going on.
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Clock::setForTests([] { return QDateTime(QDate(2025, 3, 31), QTime(12, 0)); });
    }
    // An order the platform updated at the given day of March 2025, noon.
    void platformOrder(qint64 id, const QString &noOrden, int marchDay) {
        platform.addVenta(orderJson(id, noOrden), QDateTime(QDate(2025, 3, marchDay), QTime(12, 0)));
    }
    VentasSyncResult pass(bool force) { return waitTask(engine->performSync(force)); }
    // Rebuilds the requested windows from the recorded requests, in the order they are listed, as
    // "start / end".
    QStringList windows() const {
        QStringList out;
        for (const RecordedRequest &r : platform.requestsTo("GET", kOrdersPath)) {
            // FullyDecoded resolves percent escapes but leaves '+' alone, as QUrlQuery does not
            // read it as a blank; hence the replacement below.
            QString window = r.query.queryItemValue(QStringLiteral("fechaInicio"), QUrl::FullyDecoded) +
                             QStringLiteral(" / ") +
                             r.query.queryItemValue(QStringLiteral("fechaFin"), QUrl::FullyDecoded);
            out << window.replace(QLatin1Char('+'), QLatin1Char(' ')); // form-encoded blanks
        }
        return out;
    }
    // Counts the rows instead of reading the value, so a pass that added a stamp where it should
    // replace one is noticed.
    int stampRows() {
        int n = 0;
        for (const Configuracion &row : waitTask(realStore->settingsRows(kEmpresa, kSucursal)))
            n += row.nombre == DesktopVentasSyncService::kStampRow ? 1 : 0;
        return n;
    }
};

TEST_P(DesktopVentasSync, APassFetchesWeeklyChunksHalfASecondApartStoresPushesAndStamps) {
    platformOrder(701, QStringLiteral("P-701"), 3);
    platformOrder(702, QStringLiteral("P-702"), 20);
    platformOrder(703, QStringLiteral("P-703"), 31);
    const VentasSyncResult result = pass(false);
    EXPECT_EQ(result.error, std::nullopt);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.syncedCount, 3);
    // The window ends one day after the clock's date. Its 31 days make four full weeks and a rest
    // of three days, and each chunk starts where the one before ended.
    EXPECT_EQ(windows(), (QStringList{QStringLiteral("2025-03-01 12:00 / 2025-03-08 12:00"),
                                      QStringLiteral("2025-03-08 12:00 / 2025-03-15 12:00"),
                                      QStringLiteral("2025-03-15 12:00 / 2025-03-22 12:00"),
                                      QStringLiteral("2025-03-22 12:00 / 2025-03-29 12:00"),
                                      QStringLiteral("2025-03-29 12:00 / 2025-04-01 12:00")}));
    // Five chunks give four pauses: there is none after the last.
    EXPECT_EQ(pauses(), (std::vector<std::chrono::milliseconds>(4, 500ms)));
    const QStringList lines = messages(DesktopVentasSyncService::kKey);
    EXPECT_TRUE(lines.contains(QStringLiteral("🔄 VENTAS AUTO [12:00:00]")));
    EXPECT_TRUE(lines.contains(QStringLiteral("📅 Rango: 2025-03-01 → 2025-04-01")));
    // Of the three orders only P-701, updated on 3 March, falls into the first week.
    EXPECT_TRUE(lines.contains(QStringLiteral("  ✓ 1 ventas obtenidas (chunk 1/5)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("💾 Sincronizando 3 ventas...")));
    EXPECT_TRUE(lines.contains(QStringLiteral("📤 Velnor: 3 ventas enviadas correctamente, 0 con error")));
    EXPECT_TRUE(lines.contains(QStringLiteral("✅ Sincronización completada en 0s")));
    for (qint64 id : {701, 702, 703})
        EXPECT_EQ(localLinks(id).size(), 1u);
    EXPECT_EQ(setting(DesktopVentasSyncService::kStampRow), DateTimeText::write(Clock::nowLocal()));

    // Repeated automatic passes: no second registration, one stamp row.
    pass(false);
    pass(false);
    // Registrations are counted per order number over all three passes, so an order sent again
    // would read 2 or 3.
    for (const QString &o : {QStringLiteral("P-701"), QStringLiteral("P-702"), QStringLiteral("P-703")})
        EXPECT_EQ(sales.registrationsOf(o), 1);
    EXPECT_EQ(stampRows(), 1);
}

TEST_P(DesktopVentasSync, APassCountsTheHeldSalesAndTheEngineListsAndReleasesThem) {
    platformOrder(711, QStringLiteral("P-711"), 20);
    platformOrder(712, QStringLiteral("P-712"), 21);
    // An earlier post of P-711 went unanswered.
    SaleRegistrationEntry entry;
    // The journal entry says that a post was begun and its outcome is unknown. The pass must hold
    // such a sale, since posting it again could register it twice.
    entry.corvaneId = 711;
    entry.noOrden = QStringLiteral("P-711");
    entry.inicio = Clock::nowLocal().addDays(-1);
    entry.motivo = QStringLiteral("Tiempo de espera agotado (120 s)");
    waitTask(realStore->putJournalEntry(entry));

    VentasSyncResult result = pass(true);
    EXPECT_TRUE(result.success);
    // Both fetched orders count as synced, the held one included; heldCount tells how many of them
    // were not sent.
    EXPECT_EQ(result.syncedCount, 2);
    EXPECT_EQ(result.heldCount, 1);
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("P-711")), 0);
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("P-712")), 1);

    const std::vector<HeldSale> held = waitTask(engine->heldSales());
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].noOrden, QStringLiteral("P-711"));
    EXPECT_EQ(held[0].since, entry.inicio);
    EXPECT_EQ(held[0].motivo, entry.motivo);

    // Releasing only lifts the hold. The sale goes out with the next pass, while P-712, registered
    // before, stays at one.
    waitTask(engine->releaseHeldSale(711, QStringLiteral("revisada: no está en Velnor")));
    result = pass(true);
    EXPECT_EQ(result.heldCount, 0);
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("P-711")), 1);
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("P-712")), 1);
}

TEST_P(DesktopVentasSync, APassByHandOrOneThatFetchedNothingWritesNoStamp) {
    EXPECT_TRUE(waitTask(engine->syncNow()).success);
    EXPECT_EQ(stampRows(), 0);
    platformOrder(704, QStringLiteral("P-704"), 30);
    const VentasSyncResult forced = waitTask(engine->syncNow());
    EXPECT_EQ(forced.syncedCount, 1);
    EXPECT_TRUE(messages(DesktopVentasSyncService::kKey).contains(QStringLiteral("🔄 VENTAS FORZADA [12:00:00]")));
    // An order was fetched this time, so the missing stamp is due to the pass being started by
    // hand, not to an empty result.
    EXPECT_EQ(stampRows(), 0);
}

// Runs in the background of the test and writes its result through `out`, so both the engine and
// the result must outlive the task. The second argument marks the first automatic pass, which has
// its own heading in the log.
QCoro::Task<> runPass(DesktopVentasSyncService &engine, VentasSyncResult *out) {
    *out = co_await engine.performSync(false, true);
}

TEST_P(DesktopVentasSync, APassAskedForWhileOneRunsIsRefusedAtOnce) {
    platformOrder(705, QStringLiteral("P-705"), 30);
    // The delay keeps the first pass waiting for its answer while the second one is asked for.
    platform.fail("GET", kOrdersPath, PlatformFault::delayed(200ms), 1);
    VentasSyncResult first;
    auto running = runPass(*engine, &first);
    ASSERT_TRUE(engine->isRunning());
    auto refused = engine->syncNow();
    // Ready without a turn of the event loop: the second request neither waits for the running
    // pass nor shares its result.
    ASSERT_TRUE(refused.isReady());
    const VentasSyncResult busy = waitTask(std::move(refused));
    EXPECT_EQ(busy.error, DesktopVentasSyncService::kBusy);
    EXPECT_FALSE(busy.success);
    EXPECT_EQ(busy.syncedCount, 0);
    waitTask(std::move(running));
    EXPECT_TRUE(first.success);
    EXPECT_EQ(first.syncedCount, 1);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_TRUE(messages(DesktopVentasSyncService::kKey).contains(QStringLiteral("🔄 VENTAS 1RA AUTO [12:00:00]")));
}

TEST_P(DesktopVentasSync, RefusalsWithoutUserOrStore) {
    Preferences::setUserId(0);
    VentasSyncResult r = pass(false);
    EXPECT_EQ(r.error, QStringLiteral("Usuario no autenticado"));
    EXPECT_FALSE(r.success);
    // A missing user is reported in the result alone, whereas a missing store also leaves an error
    // in the log.
    EXPECT_TRUE(messages().isEmpty());
    Preferences::setUserId(7);
    engine->setSqliteDB(nullptr);
    engine->setFirebirdDB(nullptr);
    r = pass(false);
    EXPECT_EQ(r.error, QStringLiteral("Base de datos no inicializada"));
    engine->startPeriodicSync();
    EXPECT_FALSE(engine->isPeriodicActive());
    // Both the pass and the periodic start are refused, yet the log holds the text once.
    ASSERT_EQ(messages(DesktopVentasSyncService::kKey), QStringList{QStringLiteral("Base de datos no inicializada")});
    EXPECT_EQ(AppLogger::instance().history().back().level, LogLevel::error);
    EXPECT_TRUE(platform.requestsTo("GET", kOrdersPath).isEmpty());
}

TEST_P(DesktopVentasSync, AFailingChunkIsSkippedWithoutPauseAndThePassGoesOn) {
    // 20 March lies in the third chunk, so losing the first one does not cost this order.
    platformOrder(706, QStringLiteral("P-706"), 20);
    platform.fail("GET", kOrdersPath, PlatformFault::html500(), 1);
    const VentasSyncResult r = pass(false);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.syncedCount, 1);
    // Five requests for five chunks: the failed one is not tried again within the pass.
    EXPECT_EQ(platform.requestsTo("GET", kOrdersPath).size(), 5);
    // Chunks 2, 3 and 4 are followed by a pause; the failed first chunk and the last one are not.
    EXPECT_EQ(pauses(), (std::vector<std::chrono::milliseconds>(3, 500ms)));
    EXPECT_EQ(countStartingWith(QStringLiteral("⚠️ Error al obtener ventas (chunk 1): Exception: Error al obtener "
                                               "ventas: 500")),
              1);
}

TEST_P(DesktopVentasSync, APlatformDownForTheWholePassIsAnErrorNeverSuccessWithZero) {
    platformOrder(707, QStringLiteral("P-707"), 30);
    platform.failAlways("GET", kOrdersPath, PlatformFault::html500());
    const VentasSyncResult r = pass(false);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.syncedCount, 0);
    // With every chunk failed, an empty result says nothing about whether orders exist, so the
    // pass must carry an error.
    ASSERT_TRUE(r.error);
    EXPECT_TRUE(r.error->startsWith(QStringLiteral("Error al obtener ventas: Exception: Error al obtener ventas: 500")))
        << r.error->toStdString();
    // This line is logged even though the platform was down, so the log alone does not tell an
    // outage from a quiet day; the result does.
    EXPECT_TRUE(messages(DesktopVentasSyncService::kKey).contains(QStringLiteral("ℹ️ Sin ventas nuevas")));
    EXPECT_EQ(stampRows(), 0);

    // A platform that refuses the session (the token cannot be renewed) is no better.
    platform.clearFaults();
    // The earlier faults are gone by now, so this failure can only come from the refused session.
    platform.revokeTokens();
    platform.fail("POST", QStringLiteral("/Login/Login"), PlatformFault::status(401), -1);
    const VentasSyncResult refused = pass(false);
    EXPECT_FALSE(refused.success);
    EXPECT_TRUE(refused.error && refused.error->startsWith(QStringLiteral("Error al obtener ventas: ")));
}

TEST_P(DesktopVentasSync, TheWindowFollowsTheInitialSyncDate) {
    Configuration::setFechaSincronizacionInicial(QDateTime(QDate(2025, 3, 18), QTime(12, 0)));
    pass(false);
    // From 18 March to the window's end on 1 April is exactly two weeks, so no short chunk
    // follows.
    EXPECT_EQ(windows(), (QStringList{QStringLiteral("2025-03-18 12:00 / 2025-03-25 12:00"),
                                      QStringLiteral("2025-03-25 12:00 / 2025-04-01 12:00")}));
    platform.clearRequests();
    // This start lies after the window's end on 1 April. The window is empty, which counts as
    // success and sends no request.
    Configuration::setFechaSincronizacionInicial(QDateTime(QDate(2025, 4, 5), QTime(0, 0)));
    const VentasSyncResult later = pass(false);
    EXPECT_TRUE(later.success);
    EXPECT_EQ(later.syncedCount, 0);
    EXPECT_TRUE(windows().isEmpty());
}

TEST_P(DesktopVentasSync, APushThatCannotStartFailsThePassButKeepsTheFetchedSales) {
    platformOrder(708, QStringLiteral("P-708"), 30);
    // The settings rows cannot be read for the push: every sale stays unsent, and the pass says so.
    class NoSettings : public FaultySalesStore {
    public:
        using FaultySalesStore::FaultySalesStore;
        QCoro::Task<QList<Configuracion>> settingsRows(qint64, qint64) override {
            // The co_return after the throw is never reached, but it makes this function a
            // coroutine: the exception is kept in the task and surfaces when it is awaited, not at
            // the call.
            throw SalesStoreError(QStringLiteral("tabla de configuración dañada (prueba)"));
            co_return {};
        }
    };
    auto broken = std::make_shared<NoSettings>(realStore);
    // Only the store kind under test gets the broken store; the other kind gets none.
    engine->setStoreFactoryForTests([this, broken](bool fb) -> std::shared_ptr<SalesStore> {
        if (fb == isFirebird())
            return broken;
        return nullptr;
    });
    const VentasSyncResult r = pass(false);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.error, QStringLiteral("Error al enviar ventas a Velnor: Exception: tabla de configuración dañada "
                                      "(prueba)"));
    EXPECT_TRUE(
        messages(DesktopVentasSyncService::kKey)
            .contains(QStringLiteral("⚠️ Error al enviar ventas a Velnor: Exception: tabla de configuración "
                                     "dañada (prueba)")));
    EXPECT_EQ(sales.postCount(), 0);
    // The closing line with the check mark must be absent as well, or the log would report a
    // failed pass as completed.
    EXPECT_FALSE(messages(DesktopVentasSyncService::kKey).join(QLatin1Char('\n')).contains(QStringLiteral("✅")));
}

TEST_P(DesktopVentasSync, ThePeriodicSyncArmsAClampedTimerAndRunsAFirstPass) {
    platformOrder(709, QStringLiteral("P-709"), 30);
    // Zero lies below the range and becomes 1 minute; the 5000 further down is cut to 1440, one
    // day.
    Configuration::setSyncVentasInterval(0);
    engine->startPeriodicSync();
    EXPECT_TRUE(engine->isPeriodicActive());
    EXPECT_EQ(engine->periodicIntervalMinutes(), 1);
    EXPECT_TRUE(messages(DesktopVentasSyncService::kKey)
                    .contains(QStringLiteral("🚀 Sync VENTAS automática activada (intervalo: 1 min)")));
    QElapsedTimer clock;
    clock.start();
    // The sale is registered before the pass is over, so a second loop waits for the end;
    // otherwise the re-arming below could meet a pass still running. One clock serves all the
    // loops, so the 10 seconds are their common limit.
    while (sales.registrationsOf(QStringLiteral("P-709")) == 0 && clock.elapsed() < 10000)
        spinFor(10);
    while (engine->isRunning() && clock.elapsed() < 10000)
        spinFor(10);
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("P-709")), 1);

    Configuration::setSyncVentasInterval(5000);
    engine->startPeriodicSync(); // re-armed; its first pass runs as well
    EXPECT_EQ(engine->periodicIntervalMinutes(), 1440);
    while (engine->isRunning() && clock.elapsed() < 10000)
        spinFor(10);
    engine->stopPeriodicSync();
    EXPECT_FALSE(engine->isPeriodicActive());
    EXPECT_TRUE(
        messages(DesktopVentasSyncService::kKey).contains(QStringLiteral("⏸️ Sync VENTAS automática detenida")));
    // Still one: the pass started by the re-arming did not register the sale again.
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("P-709")), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, DesktopVentasSync, ::testing::Values(SalesStoreKind::sqlite, SalesStoreKind::firebird),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
