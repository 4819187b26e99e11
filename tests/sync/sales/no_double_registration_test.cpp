#include "sync/sales/sales_fixture.h"

#include "erp/api_velnor.h"
#include "erp/conversor.h"

#include <functional>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

// A push whose ERP post alone runs under a short time limit (240 ms instead of 120 s), so an
// unanswered post ends soon while every look-up before it keeps its production limit and
// cannot run out on a busy machine. The requests sent while the limit is short are recorded:
// the converter must already hold what the sale needs (warm it with the same products first).
class ShortPostLimitPush : public VentasPushService {
public:
    ShortPostLimitPush(std::shared_ptr<SalesStore> sqliteStore, std::shared_ptr<SalesStore> firebirdStore,
                       CorvaneApiService &api, QList<Config> configs, QList<LoopbackServer *> servers)
        : VentasPushService(std::move(sqliteStore), std::move(firebirdStore), api, std::move(configs))
        , m_servers(std::move(servers)) {}

    QStringList sentUnderShortLimit;

protected:
    QCoro::Task<std::vector<DocumentoFoliosOrigen>> postToErp(Venta venta) override {
        const QList<qsizetype> before = requestCounts();
        TimeLimits::setScaleForTests(0.002);
        std::exception_ptr failure;
        std::vector<DocumentoFoliosOrigen> links;
        try {
            links = co_await VentasPushService::postToErp(std::move(venta));
        } catch (...) {
            failure = std::current_exception();
        }
        TimeLimits::setScaleForTests(1);
        for (int i = 0; i < m_servers.size(); ++i)
            for (const RecordedRequest &r : m_servers[i]->requests().mid(before[i]))
                sentUnderShortLimit << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
        if (failure)
            std::rethrow_exception(failure);
        co_return links;
    }

private:
    QList<qsizetype> requestCounts() const {
        QList<qsizetype> counts;
        for (const LoopbackServer *server : m_servers)
            counts << server->requests().size();
        return counts;
    }
    QList<LoopbackServer *> m_servers;
};

// Every scenario ends with the ERP double's count of registrations per order at most 1.
class NoDoubleRegistration : public SalesTest {
protected:
    void expectAtMostOnce(const QStringList &orders) {
        for (const QString &o : orders)
            EXPECT_LE(sales.registrationsOf(o), 1) << o.toStdString();
    }
    std::vector<Venta> three() {
        return {venta(601, QStringLiteral("N-601")), venta(602, QStringLiteral("N-602")),
                venta(603, QStringLiteral("N-603"))};
    }
    const QStringList threeOrders{QStringLiteral("N-601"), QStringLiteral("N-602"), QStringLiteral("N-603")};

    // A second program on the same store: its own connection and its own push.
    struct Restarted {
        std::unique_ptr<CorvaneErpBd> sqlite;
        std::unique_ptr<FirebirdBD> firebird;
        std::shared_ptr<SalesStore> store;
        std::unique_ptr<CorvaneApiService> api;
        std::unique_ptr<VentasPushService> push;
    };
    std::unique_ptr<Restarted> restart() {
        auto r = std::make_unique<Restarted>();
        if (isFirebird()) {
            r->firebird = std::make_unique<FirebirdBD>();
            const FirebirdTestConfig &c = m_fbDb->config();
            EXPECT_TRUE(waitTask(r->firebird->connectAndVerify(c.database, c.host, c.password, c.port, c.user)));
            r->store = std::make_shared<FirebirdSalesStore>(*r->firebird);
        } else {
            r->sqlite = openSqlite();
            r->store = std::make_shared<SqliteSalesStore>(*r->sqlite);
        }
        r->api = std::make_unique<CorvaneApiService>();
        r->push = std::make_unique<VentasPushService>(isFirebird() ? nullptr : r->store,
                                                      isFirebird() ? r->store : nullptr, *r->api, configs());
        return r;
    }
    void close(std::unique_ptr<Restarted> r) {
        r->push.reset();
        if (r->firebird)
            waitTask(r->firebird->dispose());
        if (r->sqlite)
            waitTask(r->sqlite->close());
    }
};

TEST_P(NoDoubleRegistration, RepeatedPassesRegisterEachOrderOnce) {
    for (int pass = 0; pass < 3; ++pass) {
        const VentasPushTotals totals = waitTask(newPush().enviarVentasPendientes(three()));
        EXPECT_EQ(totals.errors, 0);
    }
    for (const QString &o : threeOrders)
        EXPECT_EQ(sales.registrationsOf(o), 1);
    EXPECT_EQ(countStartingWith(QStringLiteral("Venta ya tiene folio local")), 6);
}

TEST_P(NoDoubleRegistration, AFailedLocalLinkWriteIsAnErrorAndTheNextPassFindsThePlatformLink) {
    store->failLinkWrites = 1;
    EXPECT_THROW(process(newPush(), venta(604, QStringLiteral("N-604"))), std::exception);
    EXPECT_FALSE(messages(QStringLiteral("N-604")).join(QLatin1Char('\n')).contains(QStringLiteral("exitosamente")));
    EXPECT_EQ(countStartingWith(QStringLiteral("Error sincronizando folio local: ")), 1);
    EXPECT_EQ(platformLinks(604), 1) << "the link still reaches the platform";

    EXPECT_EQ(process(newPush(), venta(604, QStringLiteral("N-604"))).status, QStringLiteral("skip_remoto"));
    EXPECT_EQ(localLinks(604).size(), 1u);
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("N-604")), 1);
}

TEST_P(NoDoubleRegistration, AFailedLocalWriteAndAFailedPlatformPostAreRepairedFromTheJournal) {
    store->failLinkWrites = 1;
    platform.fail("POST", QStringLiteral("/DocumentoFoliosOrigen"), PlatformFault::html500(), 3);
    EXPECT_THROW(process(newPush(), venta(605, QStringLiteral("N-605"))), std::exception);
    ASSERT_EQ(journal().size(), 1);
    EXPECT_EQ(journal()[0].links.size(), 1u);

    const VentaOutcome outcome = process(newPush(), venta(605, QStringLiteral("N-605")));
    EXPECT_EQ(outcome.status, QStringLiteral("folio_recuperado"));
    ASSERT_EQ(localLinks(605).size(), 1u);
    EXPECT_EQ(localLinks(605)[0].erpFolio, sales.registrations()[0].serieFolio);
    EXPECT_EQ(platformLinks(605), 1);
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("N-605")), 1);
}

TEST_P(NoDoubleRegistration, AFailedPlatformLookupSkipsTheSale) {
    // Registered before from another PC: the ERP and the platform know it, this store does not.
    sales
        .addDocument(QStringLiteral("DOC-606"), QStringLiteral("VTA-606"), QStringLiteral("d-606"),
                     QStringLiteral("cr-1"))
        .comment = QStringLiteral("Venta Orden: N-606 - Folio: F-N-606");
    platform.addFolio(linkJson(606, QStringLiteral("DOC-606"), QStringLiteral("VTA-606")));

    platform.fail("GET", QStringLiteral("/DocumentoFoliosOrigen/GetByCorvaneId"), PlatformFault::html500(), 1);
    EXPECT_THROW(process(newPush(), venta(606, QStringLiteral("N-606"))), std::exception);
    EXPECT_EQ(countStartingWith(QStringLiteral("Error obteniendo folio remoto: ")), 1);

    TimeLimits::setScaleForTests(0.01); // the 10 s limit of the lookup becomes 100 ms
    platform.fail("GET", QStringLiteral("/DocumentoFoliosOrigen/GetByCorvaneId"), PlatformFault::delayed(2s), 1);
    EXPECT_THROW(process(newPush(), venta(606, QStringLiteral("N-606"))), std::exception);
    TimeLimits::setScaleForTests(1);

    EXPECT_EQ(sales.postCount(), 0);
    EXPECT_EQ(process(newPush(), venta(606, QStringLiteral("N-606"))).status, QStringLiteral("skip_remoto"));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("N-606")), 1);
}

TEST_P(NoDoubleRegistration, AnUnreadableLocalStoreSkipsEverySale) {
    store->failLinkReads = -1;
    const VentasPushTotals totals = waitTask(newPush().enviarVentasPendientes(three()));
    EXPECT_EQ(totals.errors, 3);
    EXPECT_EQ(sales.postCount(), 0);
    store->failLinkReads = 0;
    waitTask(newPush().enviarVentasPendientes(three()));
    for (const QString &o : threeOrders)
        EXPECT_EQ(sales.registrationsOf(o), 1);
}

TEST_P(NoDoubleRegistration, AJournalThatCannotBeWrittenPostsNothing) {
    store->failSettingWrites = 1;
    EXPECT_THROW(process(newPush(), venta(607, QStringLiteral("N-607"))), std::exception);
    EXPECT_EQ(sales.postCount(), 0);
    EXPECT_EQ(process(newPush(), venta(607, QStringLiteral("N-607"))).status, QStringLiteral("enviada"));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("N-607")), 1);
}

TEST_P(NoDoubleRegistration, TheFirebirdStoreGoingDownSkipsTheSales) {
    if (!isFirebird())
        GTEST_SKIP() << "Firebird only";
    ASSERT_TRUE(m_fbDb->killOwnAttachments());
    const VentasPushTotals totals = waitTask(newPush().enviarVentasPendientes(three()));
    EXPECT_EQ(totals.errors, 3);
    EXPECT_EQ(sales.postCount(), 0);
    // Back up: each order once.
    const FirebirdTestConfig &c = m_fbDb->config();
    ASSERT_TRUE(waitTask(firebird->connectAndVerify(c.database, c.host, c.password, c.port, c.user)));
    waitTask(newPush().enviarVentasPendientes(three()));
    waitTask(newPush().enviarVentasPendientes(three()));
    for (const QString &o : threeOrders)
        EXPECT_EQ(sales.registrationsOf(o), 1);
}

QCoro::Task<> pushAll(VentasPushService &push, std::vector<Venta> ventas, VentasPushTotals *out) {
    *out = co_await push.enviarVentasPendientes(std::move(ventas));
}
QCoro::Task<> pushOne(VentasPushService &push, Venta v, QString *status) {
    try {
        const VentaOutcome outcome = co_await push.procesarVenta(std::move(v));
        *status = outcome.status;
    } catch (...) {
        *status = QStringLiteral("error");
    }
}

TEST_P(NoDoubleRegistration, TheOneSaleSyncRunningWhileAPassRunsWaitsItsTurn) {
    VentasPushTotals totals;
    QString one, other;
    VentasPushService &pass = newPush();
    VentasPushService &screen = newPush();
    VentasPushService &second = newPush();
    auto running = pushAll(pass, three(), &totals);
    auto single = pushOne(screen, venta(601, QStringLiteral("N-601")), &one);
    auto again = pushOne(second, venta(603, QStringLiteral("N-603")), &other);
    waitTask(std::move(running));
    waitTask(std::move(single));
    waitTask(std::move(again));
    EXPECT_EQ(totals.errors, 0);
    // The screen asks for the sale the pass is registering: it waits for the lock and then finds
    // the local link. The lock goes in the order asked, so the other screen push (of a sale the
    // pass has not reached) registers it first and the pass then skips it.
    EXPECT_EQ(one, QStringLiteral("skip_local"));
    EXPECT_EQ(other, QStringLiteral("enviada"));
    EXPECT_TRUE(messages(QStringLiteral("N-603"))
                    .contains(QStringLiteral("Venta ya tiene folio local - No se envía a Velnor")));
    for (const QString &o : threeOrders)
        EXPECT_EQ(sales.registrationsOf(o), 1);
}

TEST_P(NoDoubleRegistration, AProgramStoppedBeforeTheErpsAnswerNeverPostsThatSaleAgain) {
    // The ERP registers the first sale and its answer never arrives (the program stopped, or the
    // line dropped): the outcome is unknown. Only the post's own limit is short, so the first
    // sale always reaches the post, whatever the load.
    sales.addPostFault({ErpSaleDouble::PostFault::Kind::registerThenNoAnswer, {}, 1});
    ShortPostLimitPush push(isFirebird() ? nullptr : store, isFirebird() ? store : nullptr, *api, configs(),
                            {&erp.server(), &platform.server()});
    waitTask(push.erpClient().conversor().convertVentaToSale(venta(600, QStringLiteral("N-600"))));
    const VentasPushTotals first = waitTask(push.enviarVentasPendientes(three()));
    EXPECT_EQ(push.sentUnderShortLimit, QStringList{QStringLiteral("POST /api/sale/v1/sale")});
    EXPECT_EQ(first.errors, 3) << "the later sales of that push are not posted either";
    EXPECT_EQ(sales.registrations().size(), 1);
    ASSERT_EQ(journal().size(), 1);
    EXPECT_EQ(journal()[0].corvaneId, 601);

    // A new program on the same store, then passes.
    for (int pass = 0; pass < 2; ++pass) {
        std::unique_ptr<Restarted> next = restart();
        const VentasPushTotals totals = waitTask(next->push->enviarVentasPendientes(three()));
        EXPECT_EQ(totals.errors, 1) << "the sale in doubt is held and reported";
        close(std::move(next));
    }
    EXPECT_EQ(countStartingWith(QStringLiteral("Error procesando venta N-601: Exception: La venta N-601 pudo quedar "
                                               "registrada en Velnor")),
              2);
    for (const QString &o : threeOrders)
        EXPECT_EQ(sales.registrationsOf(o), 1);

    // Once the link reaches the platform (checked by hand), the sale is settled.
    platform.addFolio(linkJson(601, sales.registrations()[0].id, sales.registrations()[0].serieFolio));
    EXPECT_EQ(process(newPush(), venta(601, QStringLiteral("N-601"))).status, QStringLiteral("skip_remoto"));
    EXPECT_TRUE(journal().isEmpty());
}

TEST_P(NoDoubleRegistration, AProgramStoppedBetweenTheAnswerAndTheLinkWriteRecoversTheLink) {
    // The answer arrived; neither the local link nor the platform post got through.
    store->failLinkWrites = 1;
    platform.fail("POST", QStringLiteral("/DocumentoFoliosOrigen"), PlatformFault::html500(), 3);
    EXPECT_THROW(process(newPush(), venta(608, QStringLiteral("N-608"))), std::exception);
    EXPECT_EQ(platformLinks(608), 0);

    std::unique_ptr<Restarted> next = restart();
    EXPECT_EQ(waitTask(next->push->procesarVenta(venta(608, QStringLiteral("N-608")))).status,
              QStringLiteral("folio_recuperado"));
    close(std::move(next));
    EXPECT_EQ(localLinks(608).size(), 1u);
    EXPECT_EQ(platformLinks(608), 1);
    EXPECT_EQ(process(newPush(), venta(608, QStringLiteral("N-608"))).status, QStringLiteral("skip_local"));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("N-608")), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, NoDoubleRegistration,
                         ::testing::Values(SalesStoreKind::sqlite, SalesStoreKind::firebird),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
