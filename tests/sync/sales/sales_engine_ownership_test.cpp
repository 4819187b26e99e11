// The sales engine as the application owns it: cancel and shutdown, store replacement during a
// pass, session changes, service mode and the one-sale sync of the sales page.
#include "sync/sales/sales_fixture.h"

#include "store/sqlite/daos/ventas_dao.h"
#include "sync/job/start_detached.h"

#include <QSignalSpy>
#include <QTest>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

const QString kOrdersPath = QStringLiteral("/Ventas/GetListByFechaActualizacion");
const QString kRegistered = QStringLiteral("Venta registrada exitosamente en el ERP - Folio: ");

class SalesEngineOwnership : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Clock::setForTests([] { return QDateTime(QDate(2025, 3, 31), QTime(12, 0)); });
    }
    void platformOrder(qint64 id, const QString &noOrden, const QString &estatus = QStringLiteral("P"),
                       Json links = Json::array()) {
        platform.addVenta(orderJson(id, noOrden, estatus, std::move(links)),
                          QDateTime(QDate(2025, 3, 30), QTime(9, 0)));
    }
    VentasSyncResult pass(bool force = true) { return waitTask(engine->performSync(force)); }
    const QStringList orders{QStringLiteral("E-1"), QStringLiteral("E-2"), QStringLiteral("E-3")};
};

// A cancelled pass stops between two sales (the sale in hand is finished), says so, and frees
// the engine; the next pass takes the rest, each sale registered once. Shutdown waits for the
// running pass and refuses later ones.
TEST_P(SalesEngineOwnership, CancelStopsBetweenSalesAndShutdownWaits) {
    for (int i = 0; i < 3; ++i)
        platformOrder(801 + i, orders[i]);
    QSignalSpy finished(engine.get(), &DesktopVentasSyncService::passFinished);
    onLogged(kRegistered, [this] { startDetached(engine->cancelCurrentSync(), QStringLiteral("test")); });
    const VentasSyncResult cancelled = pass();
    forgetLogHooks();
    EXPECT_EQ(cancelled.kind, PassOutcomeKind::cancelled);
    EXPECT_FALSE(cancelled.success);
    EXPECT_EQ(sales.registrations().size(), 1);
    EXPECT_FALSE(engine->isRunning());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(qvariant_cast<PassOutcome>(finished.at(0).at(0)).kind, PassOutcomeKind::cancelled);

    const VentasSyncResult next = pass();
    EXPECT_EQ(next.kind, PassOutcomeKind::completed);
    EXPECT_TRUE(next.success);
    for (const QString &o : orders)
        EXPECT_EQ(sales.registrationsOf(o), 1) << o.toStdString();

    // Shutdown during a pass: it waits for the pass, which ends cancelled.
    platformOrder(804, QStringLiteral("E-4"));
    platformOrder(805, QStringLiteral("E-5"));
    onLogged(kRegistered, [this] { startDetached(engine->shutdown(), QStringLiteral("test")); });
    EXPECT_EQ(pass().kind, PassOutcomeKind::cancelled);
    forgetLogHooks();
    EXPECT_EQ(pass().kind, PassOutcomeKind::skipped);
    engine->startPeriodicSync();
    EXPECT_FALSE(engine->isPeriodicActive());
    EXPECT_EQ(waitTask(engine->syncFolio(QStringLiteral("F-E-5"))).kind, FolioSyncKind::skipped);
}

// Replacing the store during a pass: the pass finishes on the store it began with, which nobody
// else holds any more, and lets it go at its end; the next pass works on the new store, and no
// sale is registered twice.
TEST_P(SalesEngineOwnership, AStoreReplacedDuringAPassStaysAliveToItsEnd) {
    platformOrder(811, QStringLiteral("R-1"));
    platformOrder(812, QStringLiteral("R-2"));
    std::shared_ptr<FirebirdBD> otherFirebird;
    std::shared_ptr<CorvaneErpBd> otherSqlite;
    if (isFirebird()) {
        otherFirebird = std::make_shared<FirebirdBD>();
        const FirebirdTestConfig &c = m_fbDb->config();
        ASSERT_TRUE(waitTask(otherFirebird->connectAndVerify(c.database, c.host, c.password, c.port, c.user)));
    } else {
        SqliteOptions options;
        options.directory = m_dir.path() + QStringLiteral("/Otra/CorvaneErp");
        otherSqlite = std::make_shared<CorvaneErpBd>(options);
    }
    std::weak_ptr<void> old = isFirebird() ? std::weak_ptr<void>(firebird) : std::weak_ptr<void>(sqlite);
    onLogged(QStringLiteral("💾 Sincronizando 2 ventas..."), [&] {
        // The test lets go of every reference of its own to the old store.
        if (isFirebird()) {
            engine->setFirebirdDB(otherFirebird);
            firebird = otherFirebird;
            realStore = std::make_shared<FirebirdSalesStore>(*firebird);
        } else {
            engine->setSqliteDB(otherSqlite);
            sqlite = otherSqlite;
            realStore = std::make_shared<SqliteSalesStore>(*sqlite);
        }
        store = std::make_shared<FaultySalesStore>(realStore);
    });
    const VentasSyncResult first = pass();
    forgetLogHooks();
    EXPECT_EQ(first.kind, PassOutcomeKind::completed) << first.error.value_or(QString()).toStdString();
    EXPECT_TRUE(old.expired()) << "the pass still holds the old store";

    const VentasSyncResult second = pass();
    EXPECT_EQ(second.kind, PassOutcomeKind::completed) << second.error.value_or(QString()).toStdString();
    EXPECT_EQ(second.syncedCount, 2);
    if (!isFirebird()) {
        EXPECT_EQ(waitTask(sqlite->ventasDao().getList(kEmpresa, 10, 1, kSucursal)).size(), 2u);
    }
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("R-1")), 1);
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("R-2")), 1);
}

// Signing in to another account: the next pass's requests carry the second account's token and
// branch, never the first one's (the engine does not keep the first platform client).
TEST_P(SalesEngineOwnership, AnotherAccountsPassUsesThatAccountsSession) {
    EXPECT_EQ(pass().kind, PassOutcomeKind::completed);
    const QList<RecordedRequest> before = platform.requestsTo("GET", kOrdersPath);
    ASSERT_FALSE(before.isEmpty());
    const QString first = platformTokenUser(before.last());
    EXPECT_EQ(first, kPlatformUser);

    const QString second = QStringLiteral("segunda@corvane.example.com");
    platform.addUser({second, QStringLiteral("Otra-Clave-9"), 9, 4, 6, QStringLiteral("ADMIN"), second});
    // What a sign-out and the sign-in of the second account leave in the preferences.
    Preferences::setToken(QString());
    Preferences::setUsername(second);
    Preferences::setPassword(OpenEncrypter().encripter(QStringLiteral("Otra-Clave-9")));
    Preferences::setUserId(9);
    Preferences::setEmpresaId(4);
    Preferences::setSucursalId(6);
    session.changed();
    platform.clearRequests();

    pass();
    const QList<RecordedRequest> after = platform.requestsTo("GET", kOrdersPath);
    ASSERT_FALSE(after.isEmpty());
    for (const RecordedRequest &r : after) {
        EXPECT_EQ(platformTokenUser(r), second);
        EXPECT_EQ(r.query.queryItemValue(QStringLiteral("sucursal_id")), QStringLiteral("6"));
    }
    for (const RecordedRequest &r : platform.requestsTo("POST", QStringLiteral("/Login/Login")))
        EXPECT_FALSE(r.body.contains(first.toUtf8())) << "logged in again as the first account";
}

// Service mode: no first pass and no timer; a timer armed before the service was installed
// starts nothing either. A pass by hand still runs.
TEST_P(SalesEngineOwnership, ServiceModeStartsNoPeriodicPasses) {
    if (!isFirebird())
        GTEST_SKIP() << "service mode is the Firebird mode";
    platformOrder(821, QStringLiteral("S-1"));
    bool installed = true;
    engine->setServiceModeProbe([&installed] { return installed; });
    engine->setMinuteForTests(20ms);
    QSignalSpy started(engine.get(), &DesktopVentasSyncService::passStarted);
    engine->startPeriodicSync();
    EXPECT_FALSE(engine->isPeriodicActive());
    spinFor(100);
    EXPECT_EQ(started.count(), 0);

    installed = false;
    engine->startPeriodicSync();
    EXPECT_TRUE(QTest::qWaitFor([&] { return started.count() >= 1 && !engine->isRunning(); }, 10000));
    installed = true;
    const int before = started.count();
    spinFor(150);
    EXPECT_EQ(started.count(), before);
    engine->stopPeriodicSync();

    EXPECT_EQ(pass().kind, PassOutcomeKind::completed);
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("S-1")), 1);
}

// The one-sale sync of the sales page: the same store, settings and lock as a pass, and a typed
// outcome for each way it ends.
TEST_P(SalesEngineOwnership, FolioSyncOutcomes) {
    platformOrder(831, QStringLiteral("U-1"));
    platformOrder(832, QStringLiteral("U-2"));
    sales.addDocument(QStringLiteral("DOC-90"), QStringLiteral("VTA-90"), QStringLiteral("uuid-90"),
                      QStringLiteral("cr-1"));
    platformOrder(833, QStringLiteral("U-3"), QStringLiteral("CANCELADO"),
                  Json::array({linkJson(833, QStringLiteral("DOC-90"), QStringLiteral("VTA-90"))}));
    std::vector<Venta> local = {venta(831, QStringLiteral("U-1")), venta(832, QStringLiteral("U-2")),
                                venta(833, QStringLiteral("U-3"))};
    waitTask(realStore->upsertVentas(local, kEmpresa, kSucursal));
    DocumentoFoliosOrigen link =
        DocumentoFoliosOrigen::fromJson(linkJson(833, QStringLiteral("DOC-90"), QStringLiteral("VTA-90")));
    link.corvaneFolio = QStringLiteral("F-U-3");
    waitTask(realStore->insertLink(link));

    struct Case {
        const char *name;
        QString folio;
        std::function<void()> arrange;
        FolioSyncKind kind;
        QString text; // empty: not checked
    };
    const QList<Case> cases = {
        {"Empty", QStringLiteral("  "), [] {}, FolioSyncKind::skipped, QStringLiteral("Por favor ingresa un folio")},
        {"Unknown", QStringLiteral("F-X"), [] {}, FolioSyncKind::failed,
         QStringLiteral("No se encontró el folio F-X localmente")},
        {"NoUser", QStringLiteral("F-U-1"), [] { Preferences::setUserId(0); }, FolioSyncKind::skipped,
         QStringLiteral("Usuario no autenticado")},
        {"Registered", QStringLiteral(" F-U-1 "), [] { Preferences::setUserId(7); }, FolioSyncKind::registered, {}},
        {"AlreadyLinked", QStringLiteral("F-U-1"), [] {}, FolioSyncKind::alreadyLinked, {}},
        {"CancellationRegistered", QStringLiteral("F-U-3"), [] {}, FolioSyncKind::cancellationRegistered, {}},
        {"Held",
         QStringLiteral("F-U-2"),
         [this] {
             // The ERP registers the sale and the line drops before its answer: the outcome is unknown.
             sales.addPostFault({ErpSaleDouble::PostFault::Kind::registerThenHangUp, {}, 1});
         },
         FolioSyncKind::held,
         {}},
        {"StillHeld", QStringLiteral("F-U-2"), [] {}, FolioSyncKind::held, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const FolioSyncOutcome outcome = waitTask(engine->syncFolio(c.folio));
        EXPECT_EQ(int(outcome.kind), int(c.kind)) << outcome.text.toStdString();
        if (!c.text.isEmpty()) {
            EXPECT_EQ(outcome.text, c.text);
        }
        EXPECT_FALSE(engine->isRunning());
    }
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("U-1")), 1);
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("U-2")), 1);
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("U-3")), 0);
    EXPECT_EQ(sales.cancelBodies().size(), 1);
    EXPECT_FALSE(VentasPushService::pushLock().isLocked());

    // While a pass runs the one-sale sync is refused, and the other way round.
    platform.fail("GET", kOrdersPath, PlatformFault::delayed(200ms), 1);
    QCoro::Task<VentasSyncResult> running = engine->performSync(true);
    EXPECT_EQ(waitTask(engine->syncFolio(QStringLiteral("F-U-1"))).text, DesktopVentasSyncService::kBusy);
    waitTask(std::move(running));
}

INSTANTIATE_TEST_SUITE_P(Stores, SalesEngineOwnership,
                         ::testing::Values(SalesStoreKind::sqlite, SalesStoreKind::firebird),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
