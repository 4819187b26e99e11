// The sales page's state against the platform and ERP doubles, on both local stores: the list
// with its ERP folios and holds, the one-folio sync's messages, and the release of a held sale.

#include "state/recording_message_sink.h"
#include "sync/sales/sales_fixture.h"

#include "state/sales_page_state.h"
#include "state/snackbar_service.h"

#include <algorithm>

namespace corvane::test {
namespace {

// Drives SalesPageState with a real engine and local store against doubles of the platform and the
// ERP. The helpers fill each side separately, so a test decides whether an order exists on the
// platform, in the store, or in both.
class SalesPageStateTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // The base SetUp() can skip or fail, and either one returns here and not out of the test
        // setup. Without this check *engine could be dereferenced before it exists.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Fixes the time at 27 hours after the 09:00 of 30 March that platformOrder() gives its
        // orders, so results do not depend on the day the tests run.
        Clock::setForTests([] { return QDateTime(QDate(2025, 3, 31), QTime(12, 0)); });
        page = std::make_unique<SalesPageState>(*engine, snackbar);
    }
    void TearDown() override {
        // The page was built on *engine, so it has to go before the base class takes its fixture
        // down.
        page.reset();
        SalesTest::TearDown();
    }
    void platformOrder(qint64 id, const QString &noOrden, const QString &estatus = QStringLiteral("P"),
                       Json links = Json::array()) {
        platform.addVenta(orderJson(id, noOrden, estatus, std::move(links)),
                          QDateTime(QDate(2025, 3, 30), QTime(9, 0)));
    }
    // Puts the sale in the local store alone; a pass will not fetch it unless platformOrder() adds
    // it to the platform too.
    void localSale(qint64 id, const QString &noOrden) {
        waitTask(realStore->upsertVentas({venta(id, noOrden)}, kEmpresa, kSucursal));
    }
    // Records that the sale is already registered in the ERP. The link's folio is set by hand
    // because linkJson() is not given the sale's own folio.
    void localLink(qint64 id, const QString &folio, const QString &erpFolio) {
        DocumentoFoliosOrigen link =
            DocumentoFoliosOrigen::fromJson(linkJson(id, QStringLiteral("DOC-") + erpFolio, erpFolio));
        link.corvaneFolio = folio;
        waitTask(realStore->insertLink(link));
    }
    // The program stopped while the sale's post was on its way: the journal holds it.
    void heldSale(qint64 id, const QString &noOrden) {
        // A journal entry with no link is what makes a sale held: it was being sent and the result
        // is unknown. The 10:00 start time is what the list later shows as the time it has been
        // held since.
        SaleRegistrationEntry entry;
        entry.corvaneId = id;
        entry.noOrden = noOrden;
        entry.empresaApiId = kEmpresa;
        entry.sucursalApiId = kSucursal;
        entry.inicio = QDateTime(QDate(2025, 3, 30), QTime(10, 0));
        waitTask(realStore->putJournalEntry(entry));
    }
    // Points into the page's own list, so the result must not be kept across a load, pass or
    // release that reads the list again. Gives nullptr when the order is not listed.
    const SaleRow *row(const QString &noOrden) const {
        for (const SaleRow &r : page->rows())
            if (r.noOrden == noOrden)
                return &r;
        return nullptr;
    }

    // Members are destroyed in reverse order, so this order matters: the page goes first, then the
    // sink, whose destructor still calls the service.
    SnackbarService snackbar;
    RecordingMessageSink sink{snackbar};
    std::unique_ptr<SalesPageState> page;
};

UserMessage message(SnackBarType type, const QString &text) {
    return UserMessage{text, true, 2, type};
}

using namespace std::chrono_literals;
const QString kOrdersPath = QStringLiteral("/Ventas/GetListByFechaActualizacion");

// The settings rows cannot be read for the push, so no sale reaches the ERP.
class NoPushSettings : public FaultySalesStore {
public:
    using FaultySalesStore::FaultySalesStore;
    QCoro::Task<QList<Configuracion>> settingsRows(qint64, qint64) override {
        throw SalesStoreError(QStringLiteral("tabla de configuración dañada (prueba)"));
        // Not reached, but co_return is what makes this function a coroutine. The exception is
        // then kept in the task and raised where it is awaited, as a real read failure would be,
        // and not at the call.
        co_return {};
    }
};

// A manual pass from the page: each way it can end has its own message (a pass that did not
// complete is never "completada"), and the list is read again after it.
TEST_P(SalesPageStateTest, SyncNowOutcomes) {
    const UserMessage syncing = message(SnackBarType::info, SalesPageState::kSyncing);
    const QString failed = QStringLiteral("Error en sincronización: ");
    // Gives the error text only when the messages are exactly the syncing notice and one danger
    // message. Anything else gives a marker that matches no expected text, so an extra or missing
    // message fails the check too.
    auto lastDanger = [this] {
        return sink.messages.size() == 2 && sink.messages[0] == message(SnackBarType::info, SalesPageState::kSyncing) &&
                       sink.messages[1].type == SnackBarType::danger
                   ? sink.messages[1].text
                   : QStringLiteral("<unexpected messages>");
    };

    waitTask(page->syncNow());
    EXPECT_EQ(sink.messages, (QList<UserMessage>{syncing, message(SnackBarType::success,
                                                                  QStringLiteral("Sincronización completada: Sin "
                                                                                 "ventas nuevas"))}));

    platformOrder(951, QStringLiteral("S-1"));
    platformOrder(952, QStringLiteral("S-2"));
    sink.messages.clear();
    // Collects the waits made during the pass. The observer refers to this local list, so it is
    // removed as soon as the pass ends.
    std::vector<std::chrono::milliseconds> pagePauses;
    Pauses::setObserverForTests([&](std::chrono::milliseconds wait) { pagePauses.push_back(wait); });
    waitTask(page->syncNow());
    Pauses::setObserverForTests({});
    EXPECT_EQ(sink.messages,
              (QList<UserMessage>{syncing, message(SnackBarType::success,
                                                   QStringLiteral("Sincronización completada: 2 ventas procesadas"))}));
    // Other waits may be recorded as well, so the check looks for one of 500 ms among them and not
    // for an exact list.
    EXPECT_TRUE(std::find(pagePauses.begin(), pagePauses.end(), 500ms) != pagePauses.end());
    ASSERT_NE(row(QStringLiteral("S-1")), nullptr) << "the list is read again after the pass";
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("S-1")), 1);

    // Locked: another pass is running.
    platform.fail("GET", kOrdersPath, PlatformFault::delayed(200ms), 1);
    // Started but not awaited. The 200 ms delay on the first orders request keeps this pass in
    // flight while the page tries to start its own.
    auto running = engine->performSync(false, true);
    ASSERT_TRUE(engine->isRunning());
    sink.messages.clear();
    waitTask(page->syncNow());
    EXPECT_EQ(lastDanger(), failed + DesktopVentasSyncService::kBusy);
    // The first pass must finish before going on, or the next syncNow() would find the engine busy
    // as well.
    waitTask(std::move(running));

    // Cancelled once the orders were fetched.
    std::optional<QCoro::Task<>> cancel;
    // The cancel is issued from inside the pass, when the log line with this text is written. The
    // optional keeps the task alive past the hook so that it can be awaited later.
    onLogged(QStringLiteral("📅 Rango"), [&] { cancel.emplace(engine->cancelCurrentSync()); });
    sink.messages.clear();
    waitTask(page->syncNow());
    forgetLogHooks();
    // Fails if the log line never came, in which case nothing was cancelled and there is no task
    // to await.
    ASSERT_TRUE(cancel.has_value());
    waitTask(std::move(*cancel));
    EXPECT_EQ(lastDanger(), failed + QStringLiteral("Sincronización de ventas cancelada"));

    // The platform down for the whole pass.
    platform.failAlways("GET", kOrdersPath, PlatformFault::html500());
    sink.messages.clear();
    waitTask(page->syncNow());
    // Only the start is compared, since the rest carries details of the failed request.
    EXPECT_TRUE(lastDanger().startsWith(failed + QStringLiteral("Error al obtener ventas: ")))
        << lastDanger().toStdString();
    // failAlways() stays in force until cleared, and the next step needs the orders request to
    // work again.
    platform.clearFaults();

    // The sales fetched, but the push to the ERP cannot start.
    platformOrder(953, QStringLiteral("S-3"));
    auto broken = std::make_shared<NoPushSettings>(realStore);
    // The factory gives the faulty store for the kind under test and null for the other kind, so
    // the pass cannot fall back on a second store.
    engine->setStoreFactoryForTests(
        [this, broken](bool fb) -> std::shared_ptr<SalesStore> { return fb == isFirebird() ? broken : nullptr; });
    sink.messages.clear();
    waitTask(page->syncNow());
    EXPECT_EQ(lastDanger(), failed + QStringLiteral("Error al enviar ventas a Velnor: Exception: tabla de "
                                                    "configuración dañada (prueba)"));
    // Only the settings read fails, so the pass gets as far as storing the sale: nothing reaches
    // the ERP, yet S-3 is saved and listed.
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("S-3")), 0);
    ASSERT_NE(row(QStringLiteral("S-3")), nullptr) << "the fetched sale is stored and listed";
}

// Three sales in three states: L-1 has a link and so an ERP folio, L-2 has a journal entry and so
// is held, L-3 has neither and is unregistered.
TEST_P(SalesPageStateTest, TheListShowsEachSalesErpFolioAndHoldAndFilters) {
    for (int i = 1; i <= 3; ++i)
        localSale(900 + i, QStringLiteral("L-%1").arg(i));
    localLink(901, QStringLiteral("F-L-1"), QStringLiteral("VTA-1"));
    heldSale(902, QStringLiteral("L-2"));

    waitTask(page->load());
    // Stops the test here if a sale is missing, because the lines below dereference row() without
    // checking for null.
    ASSERT_EQ(page->rows().size(), 3u);
    EXPECT_EQ(page->totalCount(), 3);
    EXPECT_EQ(page->held(), 1);
    EXPECT_EQ(row(QStringLiteral("L-1"))->folioErp, QStringLiteral("VTA-1"));
    EXPECT_FALSE(row(QStringLiteral("L-1"))->held);
    ASSERT_TRUE(row(QStringLiteral("L-2"))->held);
    EXPECT_EQ(row(QStringLiteral("L-2"))->held->since, QDateTime(QDate(2025, 3, 30), QTime(10, 0)));
    EXPECT_FALSE(row(QStringLiteral("L-3"))->isRegistered());

    struct Case {
        const char *name;
        QString noOrden;
        std::optional<QString> registrado;
        int page;
        QStringList orders;
    };
    // The Firebird store filters by its REGISTRADO column, which the pass keeps; the local
    // store decides by the links, so the registered filter is checked on it alone.
    const std::vector<Case> cases{
        {"search, any letter case", QStringLiteral("l-3"), std::nullopt, 1, {QStringLiteral("L-3")}},
        {"a page past the end", QString(), std::nullopt, 2, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page->query().noOrden = c.noOrden;
        page->query().registrado = c.registrado;
        page->query().page = c.page;
        waitTask(page->load());
        QStringList orders;
        for (const SaleRow &r : page->rows())
            orders << r.noOrden;
        EXPECT_EQ(orders, c.orders);
        // A page that returned rows reports more, even when the search found a single sale. The
        // empty second page is what ends the paging.
        EXPECT_EQ(page->hasMore(), !c.orders.isEmpty());
    }
    if (!isFirebird()) {
        // The last case left the query on page 2, which would hide the one match, so the filter
        // starts from a fresh query.
        page->query() = SalesQuery{};
        page->query().registrado = QStringLiteral("S");
        waitTask(page->load());
        ASSERT_EQ(page->rows().size(), 1u);
        EXPECT_EQ(page->rows()[0].noOrden, QStringLiteral("L-1"));
    }
    EXPECT_TRUE(sink.messages.isEmpty());
}

// Types folios into the one-folio sync and compares the messages and the returned flag. The sales
// share one setup: U-1 is new, U-3 is registered and cancelled on the platform, and U-4 is held.
TEST_P(SalesPageStateTest, EachOneFolioOutcomeHasItsMessage) {
    platformOrder(931, QStringLiteral("U-1"));
    platformOrder(932, QStringLiteral("U-2"));
    // The ERP must already hold the document that U-3 is linked to, so that there is something to
    // cancel.
    sales.addDocument(QStringLiteral("DOC-90"), QStringLiteral("VTA-90"), QStringLiteral("uuid-90"),
                      QStringLiteral("cr-1"));
    platformOrder(933, QStringLiteral("U-3"), QStringLiteral("cancelada"),
                  Json::array({linkJson(933, QStringLiteral("DOC-90"), QStringLiteral("VTA-90"))}));
    platformOrder(934, QStringLiteral("U-4"));
    for (int i = 1; i <= 4; ++i)
        localSale(930 + i, QStringLiteral("U-%1").arg(i));
    localLink(933, QStringLiteral("F-U-3"), QStringLiteral("VTA-90"));
    heldSale(934, QStringLiteral("U-4"));
    const QString verifying = QStringLiteral("Verificando folio %1...");

    struct Case {
        const char *name;
        QString typed;
        QList<UserMessage> messages;
        // The value syncFolio() returns. It is not proof of a registration: the held folio gives
        // true, yet no registration of U-4 is made.
        bool pushed;
    };
    // The order of the cases matters. The third registers F-U-1, and the fourth types the same
    // folio again and expects to find it registered. Matching is by exact case, unlike the list's
    // search.
    const std::vector<Case> cases{
        {"empty",
         QStringLiteral("   "),
         {message(SnackBarType::info, QStringLiteral("Por favor ingresa un folio"))},
         false},
        {"another letter case is not found",
         QStringLiteral("f-u-1"),
         {message(SnackBarType::info, verifying.arg(QStringLiteral("f-u-1"))),
          message(SnackBarType::danger, QStringLiteral("No se encontró el folio f-u-1 localmente"))},
         false},
        {"registered, blanks trimmed",
         QStringLiteral(" F-U-1 "),
         {message(SnackBarType::info, verifying.arg(QStringLiteral("F-U-1"))),
          message(SnackBarType::success, QStringLiteral("Folio F-U-1 registrado exitosamente en ERP"))},
         true},
        {"registered before: nothing pushed",
         QStringLiteral("F-U-1"),
         {message(SnackBarType::info, verifying.arg(QStringLiteral("F-U-1"))),
          message(SnackBarType::success,
                  QStringLiteral("Folio F-U-1 ya está registrado en ERP (Folio: {erp}). Sin cambios detectados."))},
         false},
        {"registered and cancelled on the platform",
         QStringLiteral("F-U-3"),
         {message(SnackBarType::info, verifying.arg(QStringLiteral("F-U-3"))),
          message(SnackBarType::success, QStringLiteral("Folio F-U-3 actualizado: Cancelación registrada en ERP"))},
         true},
        {"held",
         QStringLiteral("F-U-4"),
         {message(SnackBarType::info, verifying.arg(QStringLiteral("F-U-4"))),
          message(SnackBarType::alert, QStringLiteral("Folio F-U-4 retenido: no se sabe si el ERP lo registró. "
                                                      "Revísalo en el ERP antes de liberarlo desde Ver logs."))},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink.messages.clear();
        EXPECT_EQ(waitTask(page->syncFolio(c.typed)), c.pushed);
        // The ERP folio of the first registration, known once it is made.
        QList<UserMessage> expected = c.messages;
        // Read after the call, because the ERP folio is made during the third case. Until then
        // there are no links and the {erp} mark stays as it is, which does no harm since those
        // texts lack it.
        const std::vector<DocumentoFoliosOrigen> links = localLinks(931);
        for (UserMessage &m : expected)
            if (!links.empty())
                m.text.replace(QStringLiteral("{erp}"), links.front().erpFolio.value_or(QString()));
        EXPECT_EQ(sink.messages, expected);
    }
    // Totals over all the cases: U-1 was typed twice but registered once, and U-3 sent a single
    // cancellation.
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("U-1")), 1);
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("U-4")), 0);
    EXPECT_EQ(sales.cancelBodies().size(), 1);
}

// Follows one held sale through its whole course: passes skip it, a release clears the hold, and
// the next pass registers it.
TEST_P(SalesPageStateTest, AReleasedHeldSaleIsRegisteredOnceByTheNextPass) {
    platformOrder(941, QStringLiteral("H-1"));
    localSale(941, QStringLiteral("H-1"));
    heldSale(941, QStringLiteral("H-1"));

    waitTask(page->syncNow());
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("H-1")), 0) << "a held sale is never posted by a pass";
    ASSERT_NE(row(QStringLiteral("H-1")), nullptr);
    ASSERT_TRUE(row(QStringLiteral("H-1"))->held);
    EXPECT_EQ(
        sink.messages.last(),
        message(SnackBarType::alert, QStringLiteral("1 ventas retenidas: revisa en el ERP si quedaron registradas")));

    sink.messages.clear();
    // A copy and not the pointer, because releasing reads the list again. The copy also keeps its
    // old hold, which the second release below needs.
    const SaleRow held = *row(QStringLiteral("H-1"));
    waitTask(page->releaseHeld(held));
    EXPECT_EQ(sink.messages, QList<UserMessage>{message(SnackBarType::success,
                                                        QStringLiteral("Venta H-1 liberada: se registrará en la "
                                                                       "próxima sincronización"))});
    EXPECT_FALSE(row(QStringLiteral("H-1"))->held);

    sink.messages.clear();
    // Releases the same sale from the outdated copy. Its journal entry is already gone, so the
    // page must report a failure and not a second success.
    waitTask(page->releaseHeld(held));
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].type, SnackBarType::danger);
    EXPECT_TRUE(sink.messages[0].text.startsWith(QStringLiteral("No se pudo liberar la venta H-1: ")));

    waitTask(page->syncNow());
    // The first pass registers the sale and the second must leave it alone, so the count stays at
    // 1.
    waitTask(page->syncNow());
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("H-1")), 1);
    EXPECT_TRUE(row(QStringLiteral("H-1"))->isRegistered());
}

TEST(SalesPageTexts, StatusesAndAmounts) {
    // One-letter codes are read in either letter case, a full word or an unknown code passes
    // through unchanged, and a missing status shows a dash.
    const std::vector<std::pair<std::optional<QString>, QString>> statuses{
        {QStringLiteral("t"), QStringLiteral("TERMINADA")}, {QStringLiteral("P"), QStringLiteral("PENDIENTE")},
        {QStringLiteral("c"), QStringLiteral("CANCELADA")}, {QStringLiteral("PENDIENTE"), QStringLiteral("PENDIENTE")},
        {QStringLiteral("x"), QStringLiteral("x")},         {std::nullopt, QStringLiteral("-")}};
    for (const auto &[in, out] : statuses)
        EXPECT_EQ(SalesPageState::statusText(in), out);
    // Amounts are rounded to two decimals, so -1234567.891 ends in .89, and the minus sign goes
    // before the currency sign. A missing amount shows as zero.
    const std::vector<std::pair<std::optional<double>, QString>> amounts{
        {1234.5, QStringLiteral("$1,234.50")},
        {std::nullopt, QStringLiteral("$0.00")},
        {-1234567.891, QStringLiteral("-$1,234,567.89")}};
    for (const auto &[in, out] : amounts)
        EXPECT_EQ(SalesPageState::currency(in), out);
}

// Runs each TEST_P above once per store kind. The printed kind becomes part of the test name, so
// it has to print as a valid name.
INSTANTIATE_TEST_SUITE_P(Stores, SalesPageStateTest,
                         ::testing::Values(SalesStoreKind::sqlite, SalesStoreKind::firebird),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
