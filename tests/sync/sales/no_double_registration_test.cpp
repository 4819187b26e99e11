/*
 * Runs the sales push against doubles of the ERP and the platform, breaks it at chosen points, and
 * checks that no order is registered twice in the ERP. A push looks for a local link, then a
 * platform link, then a journal entry; it converts the sale, writes the journal entry, posts, and
 * stores the resulting link in both places. The tests inject faults between these steps, run the
 * push again, and read the returned status, the journal, the links and the registration count.
 * Time limits use one process-wide scale, so a test that shortens it must set it back to 1.
 */
#include "sync/sales/sales_fixture.h"

#include "erp/api_velnor.h"
#include "erp/conversor.h"

#include <functional>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

// Runs the journal write before the post at the production limits (the short limit is for the
// post alone), then shortens them again.
QCoro::Task<void> atProductionLimits(std::function<QCoro::Task<void>()> step) {
    // If the step throws, the last line is not reached and the scale stays at 1. That agrees with
    // postToErp, which goes back to 1 on failure as well.
    TimeLimits::setScaleForTests(1);
    co_await step();
    TimeLimits::setScaleForTests(0.002);
}

// A push whose ERP post alone runs under a short time limit (240 ms instead of 120 s), so an
// unanswered post ends soon while every look-up before it (and the journal write right before
// it) keeps its production limit and cannot run out on a busy machine. The requests sent while
// the limit is short are recorded: the converter must already hold what the sale needs (warm
// it with the same products first).
class ShortPostLimitPush : public VentasPushService {
public:
    // The servers are borrowed pointers and are never deleted here, so they must outlive this
    // object. The two stores go on to the base class unchanged; callers fill the slot of the store
    // kind under test and pass null for the other.
    ShortPostLimitPush(std::shared_ptr<SalesStore> sqliteStore, std::shared_ptr<SalesStore> firebirdStore,
                       CorvaneApiService &api, QList<Config> configs, QList<LoopbackServer *> servers)
        : VentasPushService(std::move(sqliteStore), std::move(firebirdStore), api, std::move(configs))
        , m_servers(std::move(servers)) {}

    // Entries look like "POST /api/sale/v1/sale". They are grouped by server in the order given to
    // the constructor, not by time, and they add up over several posts because nothing clears the
    // list.
    QStringList sentUnderShortLimit;

protected:
    // Wraps the base post in three steps: shorten the limits, run it with a journal write that
    // lengthens them again for its own duration, then restore the limits and record what was sent.
    // The result or the exception reaches the caller as the base produced it.
    QCoro::Task<std::vector<DocumentoFoliosOrigen>> postToErp(Venta venta,
                                                              std::function<QCoro::Task<void>()> beforePost) override {
        // Taken before the limits change, so that requests from earlier look-ups are left out of
        // the record.
        const QList<qsizetype> before = requestCounts();
        TimeLimits::setScaleForTests(0.002);
        // The exception is kept and rethrown at the end because the scale must return to 1 and the
        // requests must be recorded on failure too; an unanswered post, the main use of this
        // class, ends that way.
        std::exception_ptr failure;
        std::vector<DocumentoFoliosOrigen> links;
        std::function<QCoro::Task<void>()> journalWrite;
        // An empty callback stays empty, so the base is not handed a wrapper that would call
        // nothing. The callback is captured and passed by value, which keeps it alive in the
        // coroutine's own frame while the step is suspended.
        if (beforePost)
            journalWrite = [beforePost] { return atProductionLimits(beforePost); };
        try {
            links = co_await VentasPushService::postToErp(std::move(venta), std::move(journalWrite));
        } catch (...) {
            failure = std::current_exception();
        }
        TimeLimits::setScaleForTests(1);
        // Position i means the same server in both lists. With 5 requests before and 6 after,
        // mid(5) yields just the new one.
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
    // Zero passes as well, which suits orders whose conversion failed and which were never posted.
    // Tests that need the sale to have arrived compare with 1 instead.
    void expectAtMostOnce(const QStringList &orders) {
        for (const QString &o : orders)
            EXPECT_LE(sales.registrationsOf(o), 1) << o.toStdString();
    }
    std::vector<Venta> three() {
        return {venta(601, QStringLiteral("N-601")), venta(602, QStringLiteral("N-602")),
                venta(603, QStringLiteral("N-603"))};
    }
    // Must name the same orders as three(), since the tests push those sales and then count
    // registrations by these numbers.
    const QStringList threeOrders{QStringLiteral("N-601"), QStringLiteral("N-602"), QStringLiteral("N-603")};

    // A second program on the same store: its own connection and its own push.
    struct Restarted {
        // Only one of the two connections is set, depending on the store kind. Members are
        // destroyed in reverse order, so the push goes first, then the API and the store, and the
        // connections they were built on go last.
        std::unique_ptr<CorvaneErpBd> sqlite;
        std::unique_ptr<FirebirdBD> firebird;
        std::shared_ptr<SalesStore> store;
        std::unique_ptr<CorvaneApiService> api;
        std::unique_ptr<VentasPushService> push;
    };
    // Opens the same database again while the test's own connection stays open, so all that the
    // new push knows about earlier work comes from the store, the platform and the ERP.
    std::unique_ptr<Restarted> restart() {
        auto r = std::make_unique<Restarted>();
        if (isFirebird()) {
            r->firebird = std::make_unique<FirebirdBD>();
            const FirebirdTestConfig &c = m_fbDb->config();
            // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not
            // compile in a function that returns a pointer.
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
    // Takes ownership, so the caller's pointer is empty afterwards. The push is dropped before its
    // connection is shut down, so it cannot use a closed one.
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
    // Three passes over three sales: the first registers all of them, and the other two skip 2 x 3
    // = 6 times on the local link.
    EXPECT_EQ(countStartingWith(QStringLiteral("Venta ya tiene folio local")), 6);
}

TEST_P(NoDoubleRegistration, AFailedLocalLinkWriteIsAnErrorAndTheNextPassFindsThePlatformLink) {
    // One link write fails, after the ERP has already accepted the sale. The push must report an
    // error and not log success, yet still send the link to the platform, because that copy is
    // what stops the next pass from posting.
    store->failLinkWrites = 1;
    EXPECT_THROW(process(newPush(), venta(604, QStringLiteral("N-604"))), std::exception);
    EXPECT_FALSE(messages(QStringLiteral("N-604")).join(QLatin1Char('\n')).contains(QStringLiteral("exitosamente")));
    EXPECT_EQ(countStartingWith(QStringLiteral("Error sincronizando folio local: ")), 1);
    EXPECT_EQ(platformLinks(604), 1) << "the link still reaches the platform";

    EXPECT_EQ(process(newPush(), venta(604, QStringLiteral("N-604"))).status, QStringLiteral("skip_remoto"));
    // The skip also copies the platform's link into the local store and clears the journal entry,
    // so the sale is fully settled.
    EXPECT_EQ(localLinks(604).size(), 1u);
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("N-604")), 1);
}

TEST_P(NoDoubleRegistration, AFailedLocalWriteAndAFailedPlatformPostAreRepairedFromTheJournal) {
    store->failLinkWrites = 1;
    // Three failures use up all the attempts for one link, so with the local write failing too,
    // the journal is the only place that still holds the ERP's answer.
    platform.fail("POST", QStringLiteral("/DocumentoFoliosOrigen"), PlatformFault::html500(), 3);
    EXPECT_THROW(process(newPush(), venta(605, QStringLiteral("N-605"))), std::exception);
    ASSERT_EQ(journal().size(), 1u);
    EXPECT_EQ(journal()[0].links.size(), 1u);

    const VentaOutcome outcome = process(newPush(), venta(605, QStringLiteral("N-605")));
    // The link is rebuilt from the journal entry without asking the ERP again, then written
    // locally and sent to the platform; only then is the entry removed.
    EXPECT_EQ(outcome.status, QStringLiteral("folio_recuperado"));
    ASSERT_EQ(localLinks(605).size(), 1u);
    EXPECT_EQ(localLinks(605)[0].erpFolio, sales.registrations()[0].serieFolio);
    EXPECT_EQ(platformLinks(605), 1);
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("N-605")), 1);
}

TEST_P(NoDoubleRegistration, AFailedPlatformLookupSkipsTheSale) {
    // Registered before from another PC: the ERP and the platform know it, this store does not.
    sales
        .addDocument(QStringLiteral("DOC-606"), QStringLiteral("VTA-606"), QStringLiteral("d-606"),
                     QStringLiteral("cr-1"))
        .comment = QStringLiteral("Venta Orden: N-606 - Folio: F-N-606");
    platform.addFolio(linkJson(606, QStringLiteral("DOC-606"), QStringLiteral("VTA-606")));

    // A failed look-up must not be read as "no link found". If it were, this sale, which the ERP
    // already has, would be posted a second time.
    platform.fail("GET", QStringLiteral("/DocumentoFoliosOrigen/GetByCorvaneId"), PlatformFault::html500(), 1);
    EXPECT_THROW(process(newPush(), venta(606, QStringLiteral("N-606"))), std::exception);
    EXPECT_EQ(countStartingWith(QStringLiteral("Error obteniendo folio remoto: ")), 1);

    TimeLimits::setScaleForTests(0.01); // the 10 s limit of the lookup becomes 100 ms
    // The reply comes after 2 s, far beyond the 100 ms limit, so this covers a timeout where the
    // previous step covered an error reply.
    platform.fail("GET", QStringLiteral("/DocumentoFoliosOrigen/GetByCorvaneId"), PlatformFault::delayed(2s), 1);
    EXPECT_THROW(process(newPush(), venta(606, QStringLiteral("N-606"))), std::exception);
    TimeLimits::setScaleForTests(1);

    EXPECT_EQ(sales.postCount(), 0);
    // With the look-up working again the link is found. The single registration counted below is
    // the document prepared above, since nothing was posted.
    EXPECT_EQ(process(newPush(), venta(606, QStringLiteral("N-606"))).status, QStringLiteral("skip_remoto"));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("N-606")), 1);
}

TEST_P(NoDoubleRegistration, AnUnreadableLocalStoreSkipsEverySale) {
    // The value -1 keeps every link read failing until it is set back to 0, so all three sales end
    // as errors. Not knowing whether a local link exists is reason enough not to post.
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
    // The entry is written before the post, so a failed write stops the sale while the ERP still
    // knows nothing of it. That is why the second push can send it as a normal new sale.
    store->failJournalWrites = 1;
    EXPECT_THROW(process(newPush(), venta(607, QStringLiteral("N-607"))), std::exception);
    EXPECT_EQ(sales.postCount(), 0);
    EXPECT_EQ(process(newPush(), venta(607, QStringLiteral("N-607"))).status, QStringLiteral("enviada"));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("N-607")), 1);
}

TEST_P(NoDoubleRegistration, TheFirebirdStoreGoingDownSkipsTheSales) {
    if (!isFirebird())
        GTEST_SKIP() << "Firebird only";
    // Cuts the store's database connection from outside, so the push meets a store that fails in
    // the middle of its life and not one that was never opened.
    ASSERT_TRUE(m_fbDb->killOwnAttachments());
    const VentasPushTotals totals = waitTask(newPush().enviarVentasPendientes(three()));
    EXPECT_EQ(totals.errors, 3);
    EXPECT_EQ(sales.postCount(), 0);
    // Back up: each order once.
    const FirebirdTestConfig &c = m_fbDb->config();
    ASSERT_TRUE(waitTask(firebird->connectAndVerify(c.database, c.host, c.password, c.port, c.user)));
    // The first pass registers the sales and the second must find their links, which shows that
    // the reconnected store both writes and reads.
    waitTask(newPush().enviarVentasPendientes(three()));
    waitTask(newPush().enviarVentasPendientes(three()));
    for (const QString &o : threeOrders)
        EXPECT_EQ(sales.registrationsOf(o), 1);
}

// The result goes out through a pointer because the task itself returns nothing. The push and the
// target are not copied, so both must live until the task has finished.
QCoro::Task<> pushAll(VentasPushService &push, std::vector<Venta> ventas, VentasPushTotals *out) {
    *out = co_await push.enviarVentasPendientes(std::move(ventas));
}
// An exception becomes the status "error", so a failed push shows up in the test's comparison
// instead of being thrown while another task is awaited.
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
    // QCoro tasks start running when called and not when awaited, so the order of these three
    // calls is the order in which they ask for the push lock. Swapping them would change the
    // expected statuses.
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
    // Sale 600 is only converted, never posted. It loads the product data that the other sales
    // share, so no conversion query falls inside the short limit.
    waitTask(push.erpClient().conversor().convertVentaToSale(venta(600, QStringLiteral("N-600"))));
    const VentasPushTotals first = waitTask(push.enviarVentasPendientes(three()));
    // Exactly one request in the short window shows two things: the conversion needed nothing more
    // from the servers, and N-602 and N-603 were not posted after the unanswered N-601.
    EXPECT_EQ(push.sentUnderShortLimit, QStringList{QStringLiteral("POST /api/sale/v1/sale")});
    EXPECT_EQ(first.errors, 3) << "the later sales of that push are not posted either";
    EXPECT_EQ(sales.registrations().size(), 1);
    // Only N-601 leaves an entry. The other two stopped before their journal write, so later
    // passes are free to send them.
    ASSERT_EQ(journal().size(), 1u);
    EXPECT_EQ(journal()[0].corvaneId, 601);

    // A new program on the same store, then passes.
    for (int pass = 0; pass < 2; ++pass) {
        // The first restart registers N-602 and N-603 and holds N-601; the second skips the two
        // and holds N-601 again. That gives one error per pass and the two log messages counted
        // below.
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
    // A platform link takes precedence over the doubt in the journal: the sale is skipped as known
    // and its entry is removed.
    EXPECT_EQ(process(newPush(), venta(601, QStringLiteral("N-601"))).status, QStringLiteral("skip_remoto"));
    EXPECT_TRUE(journal().empty());
}

TEST_P(NoDoubleRegistration, AProgramStoppedBetweenTheAnswerAndTheLinkWriteRecoversTheLink) {
    // The answer arrived; neither the local link nor the platform post got through.
    store->failLinkWrites = 1;
    platform.fail("POST", QStringLiteral("/DocumentoFoliosOrigen"), PlatformFault::html500(), 3);
    EXPECT_THROW(process(newPush(), venta(608, QStringLiteral("N-608"))), std::exception);
    EXPECT_EQ(platformLinks(608), 0);

    // The new push has no memory of the ERP's answer, and neither link exists, so the folio can
    // only come from the journal entry in the store.
    std::unique_ptr<Restarted> next = restart();
    EXPECT_EQ(waitTask(next->push->procesarVenta(venta(608, QStringLiteral("N-608")))).status,
              QStringLiteral("folio_recuperado"));
    close(std::move(next));
    EXPECT_EQ(localLinks(608).size(), 1u);
    EXPECT_EQ(platformLinks(608), 1);
    EXPECT_EQ(process(newPush(), venta(608, QStringLiteral("N-608"))).status, QStringLiteral("skip_local"));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("N-608")), 1);
}

TEST_P(NoDoubleRegistration, ALinkThePlatformRefusedIsPostedAgainUntilAcceptedAndAFreshStoreFindsIt) {
    // The platform refuses every link post of the first pass (three sales, three attempts each).
    platform.fail("POST", QStringLiteral("/DocumentoFoliosOrigen"), PlatformFault::html500(), 9);
    const VentasPushTotals first = waitTask(newPush().enviarVentasPendientes(three()));
    EXPECT_EQ(first.errors, 3) << "a sale whose link did not reach the platform is not done";
    for (qint64 id : {601, 602, 603})
        EXPECT_EQ(platformLinks(id), 0);

    // The first of these passes delivers the pending links. The second checks that a delivered
    // link is not sent again, which would raise the platform's count to 2.
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(waitTask(newPush().enviarVentasPendientes(three())).errors, 0);
    for (qint64 id : {601, 602, 603})
        EXPECT_EQ(platformLinks(id), 1) << id;
    EXPECT_TRUE(journal().empty());

    // Another installation on the same platform account: a fresh store.
    std::shared_ptr<SalesStore> fresh;
    std::unique_ptr<CorvaneErpBd> otherSqlite;
    if (isFirebird()) {
        // There is one Firebird test database, so a fresh store means emptying it. The connection
        // is released before the reset and opened again on the new schema.
        waitTask(firebird->dispose());
        ASSERT_TRUE(m_fbDb->reset(FirebirdTestDb::Schema::migrated)) << m_fbDb->error().toStdString();
        const FirebirdTestConfig &c = m_fbDb->config();
        ASSERT_TRUE(waitTask(firebird->connectAndVerify(c.database, c.host, c.password, c.port, c.user)));
        fresh = std::make_shared<FirebirdSalesStore>(*firebird);
    } else {
        // For SQLite a separate directory is enough, since the database file there is new and the
        // first store remains untouched.
        SqliteOptions options;
        options.directory = m_dir.path() + QStringLiteral("/otra-pc");
        otherSqlite = std::make_unique<CorvaneErpBd>(options);
        fresh = std::make_shared<SqliteSalesStore>(*otherSqlite);
    }
    VentasPushService other(fresh, *api, configs());
    const VentasPushTotals totals = waitTask(other.enviarVentasPendientes(three()));
    EXPECT_EQ(totals.errors, 0);
    for (qint64 id : {601, 602, 603})
        EXPECT_EQ(waitTask(fresh->linksOf(id)).size(), 1u) << "copied from the platform";
    for (const QString &o : threeOrders)
        EXPECT_EQ(sales.registrationsOf(o), 1) << o.toStdString();
    if (otherSqlite)
        waitTask(otherSqlite->close());
}

TEST_P(NoDoubleRegistration, TheJournalEntryIsWrittenAfterTheConversionImmediatelyBeforeThePost) {
    int graphAtWrite = -1;
    int postsAtWrite = -1;
    // Only the first write is measured. The entry is written again once the ERP has answered, to
    // hold the links, and by then the post count is no longer 0.
    store->onJournalWrite = [&](const SaleRegistrationEntry &) {
        if (graphAtWrite < 0) {
            graphAtWrite = int(erp.graphCalls().size());
            postsAtWrite = sales.postCount();
        }
    };
    EXPECT_EQ(process(newPush(), venta(611, QStringLiteral("N-611"))).status, QStringLiteral("enviada"));
    EXPECT_EQ(postsAtWrite, 0);
    // Equal counts before and after mean that all queries for the conversion came before the
    // entry. A query after it could fail and leave an entry for a sale that was never posted.
    EXPECT_EQ(graphAtWrite, int(erp.graphCalls().size())) << "no conversion query after the entry";

    // A conversion that fails (or a program stopped during it) leaves no entry behind.
    store->journalWrites = 0;
    Json order = orderJson(612, QStringLiteral("N-612"));
    // An article the ERP does not know makes the conversion fail, so the push must stop before the
    // journal is touched.
    order["venta_Detalles"][0]["clave_Articulo"] = "NO-EXISTE";
    EXPECT_THROW(process(newPush(), Venta::fromJson(order)), std::exception);
    EXPECT_EQ(store->journalWrites, 0);
    EXPECT_TRUE(journal().empty());
    expectAtMostOnce({QStringLiteral("N-611"), QStringLiteral("N-612")});
}

TEST_P(NoDoubleRegistration, OnlyAnUnknownOutcomeHoldsASaleAndARefusalIsDecidedAgain) {
    using Kind = ErpSaleDouble::PostFault::Kind;
    const Json erpError500{
        {"code", 500}, {"message", "Error al guardar"}, {"description", ""}, {"page", Json::array()}};
    const Json erpError409{{"code", 409}, {"message", "Conflicto"}, {"description", ""}, {"page", Json::array()}};
    struct Case {
        const char *name;
        ErpSaleDouble::PostFault fault;
        bool held;
    };
    // The held flag follows from what the reply proves. Any 4xx, or a 5xx in the ERP's own form,
    // is a refusal and may be tried again. A proxy's 5xx, or a 2xx without a readable folio,
    // leaves it open whether the sale was registered; in those cases the double does register it,
    // so a second post would be a duplicate.
    const std::vector<Case> cases{
        {"4xx in the ERP's form", {Kind::reply, LoopbackReply::json(erpError409, 409)}, false},
        {"4xx not in the ERP's form",
         {Kind::reply, LoopbackReply::text("<html>Bad Request</html>", 400, "text/html")},
         false},
        {"5xx in the ERP's form", {Kind::reply, LoopbackReply::json(erpError500, 500)}, false},
        {"5xx from a proxy",
         {Kind::registerThenReply, LoopbackReply::text("<html>Bad Gateway</html>", 502, "text/html")},
         true},
        {"2xx without a folio", {Kind::registerThenReply, LoopbackReply::empty(202)}, true},
        {"2xx unreadable", {Kind::registerThenReply, LoopbackReply::text("no es JSON", 201)}, true},
    };
    qint64 id = 620;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own sale, N-621 to N-626, so an entry or registration from one case
        // cannot affect the next.
        ++id;
        const QString order = QStringLiteral("N-%1").arg(id);
        sales.clearPostFaults();
        sales.addPostFault(c.fault);
        EXPECT_THROW(process(newPush(), venta(id, order)), std::exception);
        std::optional<SaleRegistrationEntry> entry = waitTask(realStore->journalEntry(id));
        EXPECT_EQ(entry.has_value(), c.held);
        if (entry) {
            EXPECT_EQ(entry->noOrden, order);
            EXPECT_FALSE(entry->motivo.isEmpty()) << "the reason is kept";
        }
        // The next pass: a refusal is decided again (and registered), a held sale is not posted.
        const int posts = sales.postCount();
        if (c.held) {
            // The exact exception type matters here: SaleInDoubt shows that the push stopped at
            // the journal entry, while the unchanged post count shows that nothing was sent.
            EXPECT_THROW(process(newPush(), venta(id, order)), SaleInDoubt);
            EXPECT_EQ(sales.postCount(), posts);
        } else {
            EXPECT_EQ(process(newPush(), venta(id, order)).status, QStringLiteral("enviada"));
            EXPECT_EQ(sales.registrationsOf(order), 1);
        }
        EXPECT_LE(sales.registrationsOf(order), 1);
    }
    // The journal is no settings row.
    for (const Configuracion &row : waitTask(realStore->settingsRows(kEmpresa, kSucursal)))
        EXPECT_NE(row.nombre, kLegacySaleJournalRow);
}

TEST_P(NoDoubleRegistration, HeldSalesAreCountedListedAndReleasedOnlyByAPerson) {
    // The post goes unanswered and, as a person then finds out, the ERP registered nothing.
    sales.addPostFault({ErpSaleDouble::PostFault::Kind::reply, LoopbackReply::noAnswer(), 1});
    ShortPostLimitPush push(isFirebird() ? nullptr : store, isFirebird() ? store : nullptr, *api, configs(),
                            {&erp.server(), &platform.server()});
    waitTask(push.erpClient().conversor().convertVentaToSale(venta(631, QStringLiteral("N-631"))));
    const VentasPushTotals first = waitTask(push.enviarVentasPendientes({venta(631, QStringLiteral("N-631"))}));
    EXPECT_EQ(push.sentUnderShortLimit, QStringList{QStringLiteral("POST /api/sale/v1/sale")});
    EXPECT_EQ(first.held, 1);
    EXPECT_EQ(sales.postCount(), 1);

    const VentasPushTotals second = waitTask(newPush().enviarVentasPendientes({venta(631, QStringLiteral("N-631"))}));
    // A held sale counts both as held and as an error, so a caller that looks only at errors still
    // sees it.
    EXPECT_EQ(second.held, 1);
    EXPECT_EQ(second.errors, 1);

    HeldSales held(realStore);
    const std::vector<HeldSale> list = waitTask(held.list());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].corvaneId, 631);
    EXPECT_EQ(list[0].noOrden, QStringLiteral("N-631"));
    EXPECT_TRUE(list[0].since.isValid());
    EXPECT_TRUE(list[0].motivo.contains(QStringLiteral("Tiempo de espera agotado"))) << list[0].motivo.toStdString();

    // A release needs a reason, and waits for the sale in hand.
    EXPECT_THROW(waitTask(held.release(631, QStringLiteral("  "))), Failure);
    // Takes the lock that the pushes share, standing in for a push in progress. The release has
    // already started on the next line but must wait, and the short spin gives it the chance to go
    // ahead wrongly.
    MutexJob::Guard busy = waitTask(VentasPushService::pushLock().lock());
    auto release = held.release(631, QStringLiteral("no está registrada en Velnor"));
    spinFor(20);
    EXPECT_EQ(journal().size(), 1u) << "the push lock is held: nothing released yet";
    busy.unlock();
    waitTask(std::move(release));
    EXPECT_TRUE(journal().empty());
    bool logged = false;
    // The release must leave a warning under the order's number that holds both the order and the
    // reason the person gave.
    for (const LogEntry &e : AppLogger::instance().history())
        logged = logged || (e.level == LogLevel::warning && e.key == QStringLiteral("N-631") &&
                            e.message.contains(QStringLiteral("N-631")) &&
                            e.message.contains(QStringLiteral("no está registrada en Velnor")));
    EXPECT_TRUE(logged);
    EXPECT_THROW(waitTask(held.release(631, QStringLiteral("otra vez"))), Failure) << "no longer held";

    // With the entry gone nothing blocks the sale any more, so it is posted like a new one.
    EXPECT_EQ(process(newPush(), venta(631, QStringLiteral("N-631"))).status, QStringLiteral("enviada"));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("N-631")), 1);
}

TEST_P(NoDoubleRegistration, ALinkPendingOnThePlatformIsNeverReleased) {
    platform.fail("POST", QStringLiteral("/DocumentoFoliosOrigen"), PlatformFault::html500(), 3);
    EXPECT_THROW(process(newPush(), venta(641, QStringLiteral("N-641"))), Failure);
    HeldSales held(realStore);
    EXPECT_TRUE(waitTask(held.list()).empty()) << "its ERP answer is known: not held";
    // The entry stays because it still carries a link to deliver. The next push sends that link
    // and does not post the sale; the status differs from "folio_recuperado" because here the
    // local link was already stored.
    EXPECT_THROW(waitTask(held.release(641, QStringLiteral("no está registrada"))), Failure);
    EXPECT_EQ(journal().size(), 1u);
    EXPECT_EQ(process(newPush(), venta(641, QStringLiteral("N-641"))).status, QStringLiteral("folio_enviado"));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("N-641")), 1);
}

TEST_P(NoDoubleRegistration, ManyHeldSalesNeverStopTheOthers) {
    // Sixty entries, 1000 to 1059, go straight into the store without a push. None of them is
    // among the three sales sent below.
    for (qint64 id = 1000; id < 1060; ++id) {
        SaleRegistrationEntry e;
        e.corvaneId = id;
        e.noOrden = QStringLiteral("RETENIDA-%1").arg(id);
        e.inicio = Clock::nowLocal();
        e.motivo =
            QStringLiteral("Tiempo de espera agotado (120 s) sin respuesta de http://127.0.0.1/api/sale/v1/sale");
        waitTask(realStore->putJournalEntry(e));
    }
    const VentasPushTotals totals = waitTask(newPush().enviarVentasPendientes(three()));
    EXPECT_EQ(totals.errors, 0);
    for (const QString &o : threeOrders)
        EXPECT_EQ(sales.registrationsOf(o), 1);
    // Still 60: the held entries are untouched, and the three new sales have cleared their own.
    EXPECT_EQ(journal().size(), 60u);
}

TEST_P(NoDoubleRegistration, AModeSwitchDuringAPushKeepsTheJournalAndTheLinkInOneStore) {
    // The other mode's store: a second SQLite file.
    SqliteOptions options;
    options.directory = m_dir.path() + QStringLiteral("/otro-modo");
    CorvaneErpBd otherDb(options);
    std::shared_ptr<SalesStore> other = std::make_shared<SqliteSalesStore>(otherDb);
    std::shared_ptr<SalesStore> mine = store;
    // Each store goes in the slot of its kind, and the second SQLite file fills the slot of the
    // mode that is not under test.
    VentasPushService push(isFirebird() ? other : mine, isFirebird() ? mine : other, *api, configs());
    // Switches the mode at the worst moment, between the journal write and the post. A push that
    // looked up its store again after this would write the link to one store and leave the entry
    // in the other.
    store->onJournalWrite = [&](const SaleRegistrationEntry &) { Configuration::setUseSyncService(!isFirebird()); };

    EXPECT_EQ(waitTask(push.procesarVenta(venta(651, QStringLiteral("N-651")))).status, QStringLiteral("enviada"));
    // Puts back the mode of the store under test, so the later checks and the second push use the
    // original store.
    Configuration::setUseSyncService(isFirebird());
    EXPECT_EQ(localLinks(651).size(), 1u) << "the link is in the store the push started with";
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(waitTask(other->linksOf(651)).empty());
    EXPECT_TRUE(waitTask(other->journalEntries()).empty());
    EXPECT_EQ(process(newPush(), venta(651, QStringLiteral("N-651"))).status, QStringLiteral("skip_local"));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("N-651")), 1);
    waitTask(otherDb.close());
}

// Runs every test above once per store kind, so an expectation must hold for both stores or branch
// on isFirebird().
INSTANTIATE_TEST_SUITE_P(Stores, NoDoubleRegistration,
                         ::testing::Values(SalesStoreKind::sqlite, SalesStoreKind::firebird),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
