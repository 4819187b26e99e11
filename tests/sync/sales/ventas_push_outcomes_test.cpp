/*
 * Takes sales through VentasPushService and checks the outcome each one gets, with every test run
 * over both the SQLite and the Firebird store. A link to an ERP document, whether carried by the
 * sale, stored locally or found on the platform, keeps the sale from being posted, and a cancelled
 * sale with such a link may be cancelled in the ERP. Other sales are posted, and their link is
 * then stored locally and sent to the platform. The journal holds the sales for which that last
 * part is unfinished or the ERP's answer is unclear, and a later push reads it to choose between
 * finishing, refusing and posting.
 */
#include "sync/sales/sales_fixture.h"

#include "erp/api_velnor.h"

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

// Adds nothing to SalesTest and only names the suite; the test parameter picks the store kind.
class VentasPushOutcomes : public SalesTest {};

TEST_P(VentasPushOutcomes, ASaleCarryingItsLinkIsCopiedLocallyOnceAndNeverSent) {
    VentasPushService &push = newPush();
    // The sale brings two links, and the first decides: its folio is the one stored and logged.
    const Venta v = venta(501, QStringLiteral("O-501"), QStringLiteral("P"),
                          Json::array({linkJson(501, QStringLiteral("DOC-9"), QStringLiteral("VTA-9")),
                                       linkJson(501, QStringLiteral("DOC-10"), QStringLiteral("VTA-10"))}));
    VentaOutcome outcome = process(push, v);
    EXPECT_EQ(outcome.status, QStringLiteral("skip_con_folio"));
    ASSERT_EQ(localLinks(501).size(), 1u) << "only the first link is stored";
    EXPECT_EQ(localLinks(501)[0].erpFolio, QStringLiteral("VTA-9"));
    EXPECT_TRUE(
        messages(QStringLiteral("O-501")).contains(QStringLiteral("✅ Venta ya tiene folio ERP: VTA-9 (ID: DOC-9)")));
    EXPECT_TRUE(messages(QStringLiteral("O-501")).contains(QStringLiteral("💾 Folio sincronizado localmente: VTA-9")));

    // Counted before the second push, so the comparison isolates that push from the write made by
    // the first.
    const int writes = store->linkWrites;
    outcome = process(push, v);
    EXPECT_EQ(outcome.status, QStringLiteral("skip_con_folio"));
    EXPECT_EQ(store->linkWrites, writes) << "a local link exists: no second write";
    EXPECT_EQ(sales.postCount(), 0);
}

TEST_P(VentasPushOutcomes, ACancelledSaleWithItsLinkIsCancelledInTheErpWithRetries) {
    // The link has just the document id and folio. The uuid and cash register in the cancel body
    // match the ERP document, which is why the double must hold one under DOC-7.
    auto &doc = sales.addDocument(QStringLiteral("DOC-7"), QStringLiteral("VTA-7"), QStringLiteral("d-uuid-7"),
                                  QStringLiteral("cr-1"));
    Q_UNUSED(doc)
    VentasPushService &push = newPush();
    const Venta v = venta(502, QStringLiteral("O-502"), QStringLiteral("C"),
                          Json::array({linkJson(502, QStringLiteral("DOC-7"), QStringLiteral("VTA-7"))}));
    EXPECT_EQ(process(push, v).status, QStringLiteral("cancelada_existente"));
    ASSERT_EQ(sales.cancelBodies().size(), 1);
    EXPECT_EQ(dumpJson(sales.cancelBodies()[0]), R"({"uuid":"d-uuid-7","cashRegisterUuid":"cr-1"})");
    // The first attempt succeeded, and pauses come only between attempts.
    EXPECT_TRUE(pauses().empty());

    // The ERP refuses every cancellation and the document is not reported cancelled: three
    // attempts, 500 ms then 2000 ms apart, then "skip_con_folio".
    sales.addDocument(QStringLiteral("DOC-8"), QStringLiteral("VTA-8"), QStringLiteral("d-uuid-8"),
                      QStringLiteral("cr-1"));
    // From here the double answers 500 to cancellations. This sale also spells its status as
    // "cancelada" instead of "C", and both must lead to a cancel request.
    sales.setCancelStatus(500);
    const Venta refused = venta(503, QStringLiteral("O-503"), QStringLiteral("cancelada"),
                                Json::array({linkJson(503, QStringLiteral("DOC-8"), QStringLiteral("VTA-8"))}));
    // The failed cancellation is logged and not thrown. The outcome falls back to the one given to
    // a live sale that carries its link.
    EXPECT_EQ(process(push, refused).status, QStringLiteral("skip_con_folio"));
    EXPECT_EQ(pauses(), (std::vector<std::chrono::milliseconds>{500ms, 2000ms}));
    // The bodies add up over the test: one for O-502 and three refused attempts for O-503.
    EXPECT_EQ(sales.cancelBodies().size(), 4);
    EXPECT_EQ(countStartingWith(QStringLiteral("Reintentos agotados (3 intentos): ")), 1);
    EXPECT_TRUE(
        messages(QStringLiteral("O-503"))
            .contains(QStringLiteral("⚠️ Error cancelando venta en Velnor: Exception: No se pudo cancelar la "
                                     "venta O-503 con folio VTA-8 en VELNOR")));
}

TEST_P(VentasPushOutcomes, ALocalLinkSkipsTheSale) {
    // Written straight into the real store, so the link is there before the push service sees the
    // sale.
    waitTask(realStore->insertLink(
        DocumentoFoliosOrigen::fromJson(linkJson(504, QStringLiteral("DOC-1"), QStringLiteral("VTA-1")))));
    VentasPushService &push = newPush();
    EXPECT_EQ(process(push, venta(504, QStringLiteral("O-504"))).status, QStringLiteral("skip_local"));
    EXPECT_TRUE(messages(QStringLiteral("O-504"))
                    .contains(QStringLiteral("Venta ya tiene folio local - No se envía a Velnor")));
    EXPECT_EQ(sales.postCount(), 0);
    // The local link settles the matter first: the platform is not even asked whether it knows the
    // sale.
    EXPECT_EQ(platform.countOf("GET", QStringLiteral("/DocumentoFoliosOrigen/GetByCorvaneId")), 0);
}

TEST_P(VentasPushOutcomes, APlatformLinkIsCopiedAndACancelledSaleIsCancelledWithThatLink) {
    platform.addFolio(linkJson(505, QStringLiteral("DOC-5"), QStringLiteral("VTA-5")));
    VentasPushService &push = newPush();
    // The sale itself carries no link this time, so the push has to find it on the platform. It
    // also stores it locally, where the next push will meet it first.
    EXPECT_EQ(process(push, venta(505, QStringLiteral("O-505"))).status, QStringLiteral("skip_remoto"));
    ASSERT_EQ(localLinks(505).size(), 1u);
    EXPECT_EQ(localLinks(505)[0].erpFolio, QStringLiteral("VTA-5"));
    EXPECT_TRUE(messages(QStringLiteral("O-505"))
                    .contains(QStringLiteral("Venta O-505 ya tiene folio remoto - No se envía a Velnor")));

    // The cancellation needs the ERP document behind the link, so the double gets DOC-6 as well as
    // the platform folio.
    sales.addDocument(QStringLiteral("DOC-6"), QStringLiteral("VTA-6"), QStringLiteral("d-uuid-6"),
                      QStringLiteral("cr-1"));
    platform.addFolio(linkJson(506, QStringLiteral("DOC-6"), QStringLiteral("VTA-6")));
    EXPECT_EQ(process(push, venta(506, QStringLiteral("O-506"), QStringLiteral("C"))).status,
              QStringLiteral("cancel_only"));
    ASSERT_EQ(sales.cancelBodies().size(), 1);
    EXPECT_EQ(dumpJson(sales.cancelBodies()[0]), R"({"uuid":"d-uuid-6","cashRegisterUuid":"cr-1"})")
        << "the cancellation is given the link found on the platform";
    EXPECT_TRUE(messages(QStringLiteral("O-506"))
                    .contains(QStringLiteral("Venta O-506 cancelada en Velnor (folio remoto existente)")));

    // A platform link without ERP folio counts as no link.
    platform.addFolio(linkJson(507, QStringLiteral("DOC-X"), QString()));
    EXPECT_EQ(process(push, venta(507, QStringLiteral("O-507"))).status, QStringLiteral("enviada"));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("O-507")), 1);
}

TEST_P(VentasPushOutcomes, ACancelledSaleKnownNowhereNeverReachesTheErp) {
    VentasPushService &push = newPush();
    // The same sale goes through with three spellings of the cancelled status. Getting the same
    // outcome each time also shows that the earlier turns left nothing behind that would change
    // it.
    for (const QString &status : {QStringLiteral("C"), QStringLiteral("cancelada"), QStringLiteral("CANCELADO")})
        EXPECT_EQ(process(push, venta(508, QStringLiteral("O-508"), status)).status, QStringLiteral("skip_cancelada"));
    EXPECT_EQ(sales.postCount(), 0);
    EXPECT_TRUE(messages(QStringLiteral("O-508"))
                    .contains(QStringLiteral("Venta O-508 cancelada sin folio - No se envía a Velnor")));
}

TEST_P(VentasPushOutcomes, ARegisteredSaleKeepsItsLinkLocallyAndOnThePlatform) {
    VentasPushService &push = newPush();
    const VentaOutcome outcome = process(push, venta(509, QStringLiteral("O-509")));
    EXPECT_EQ(outcome.status, QStringLiteral("enviada"));
    EXPECT_EQ(outcome.count, 1);
    ASSERT_EQ(sales.registrations().size(), 1);
    const QString folio = sales.registrations()[0].serieFolio;
    ASSERT_EQ(localLinks(509).size(), 1u);
    EXPECT_EQ(localLinks(509)[0].erpFolio, folio);
    // The link ties the sale to the ERP's own id and folio, both taken from the registration and
    // not made up locally.
    EXPECT_EQ(localLinks(509)[0].erpId, sales.registrations()[0].id);
    EXPECT_EQ(platformLinks(509), 1);
    // An empty journal means the registration is complete: link stored here and accepted by the
    // platform.
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(messages(QStringLiteral("O-509"))
                    .contains(QStringLiteral("Venta registrada exitosamente en el ERP - Folio: ") + folio));
    EXPECT_TRUE(pauses().empty());
}

TEST_P(VentasPushOutcomes, AFolioPostThatFailsThreeTimesIsNotDoneAndIsPostedByTheNextPush) {
    // Three failures use up exactly the attempts of one push, so the next push finds the platform
    // working again.
    platform.fail("POST", QStringLiteral("/DocumentoFoliosOrigen"), PlatformFault::html500(), 3);
    VentasPushService &push = newPush();
    try {
        process(push, venta(510, QStringLiteral("O-510")));
        ADD_FAILURE() << "a sale whose link the platform refused is not done";
    } catch (const Failure &e) {
        // The ERP has the sale by now, yet the push still throws, so that callers do not count the
        // sale as done while the platform lacks its folio.
        EXPECT_TRUE(e.message().contains(QStringLiteral("la plataforma no aceptó su folio"))) << e.what();
    }
    EXPECT_EQ(pauses(), (std::vector<std::chrono::milliseconds>{500ms, 2000ms}));
    EXPECT_EQ(countStartingWith(QStringLiteral("Reintentos agotados (3 intentos): ")), 1);
    EXPECT_FALSE(messages(QStringLiteral("O-510")).join(QLatin1Char('\n')).contains(QStringLiteral("exitosamente")));
    EXPECT_EQ(platformLinks(510), 0);
    // The local link is kept although the platform refused it. Without the journal entry below,
    // the next push would see that link, answer skip_local and leave the platform without the
    // folio.
    EXPECT_EQ(localLinks(510).size(), 1u);
    ASSERT_EQ(journal().size(), 1u) << "the link is pending until the platform accepts it";
    // Pending is not held: the ERP's answer is known here, so the next push may finish the work
    // without anyone checking.
    EXPECT_FALSE(journal()[0].held());

    // A new service is used, so what it knows about the sale has to come from the store. It sends
    // the missing folio alone, as the single registration checked below confirms.
    const VentaOutcome again = process(newPush(), venta(510, QStringLiteral("O-510")));
    EXPECT_EQ(again.status, QStringLiteral("folio_enviado"));
    EXPECT_EQ(platformLinks(510), 1);
    EXPECT_TRUE(journal().empty());
    // With the journal entry gone, the local link decides again and the sale is skipped as usual.
    EXPECT_EQ(process(newPush(), venta(510, QStringLiteral("O-510"))).status, QStringLiteral("skip_local"));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("O-510")), 1);

    // Two failures, then success: the third attempt posts it.
    pauses().clear();
    platform.fail("POST", QStringLiteral("/DocumentoFoliosOrigen"), PlatformFault::html500(), 2);
    EXPECT_EQ(process(push, venta(511, QStringLiteral("O-511"))).status, QStringLiteral("enviada"));
    // The pauses equal those of the full failure, because the third attempt comes after the second
    // pause either way. Only the outcome and the platform link tell the two apart.
    EXPECT_EQ(pauses(), (std::vector<std::chrono::milliseconds>{500ms, 2000ms}));
    EXPECT_EQ(platformLinks(511), 1);
}

TEST_P(VentasPushOutcomes, AConversionFailureIsLoggedTwiceCountedOnceAndLeavesNothingPending) {
    VentasPushService &push = newPush();
    Json order = orderJson(512, QStringLiteral("O-512"));
    // An article key the ERP does not know. It is the line that makes the conversion fail, before
    // anything is posted.
    order["venta_Detalles"][0]["clave_Articulo"] = "NO-EXISTE";
    std::vector<Venta> list{Venta::fromJson(order), venta(513, QStringLiteral("O-513"))};
    // The list call catches the failure of one sale and goes on to the next, unlike process, which
    // lets it through. Hence O-513 is still sent and the totals read 1 and 1.
    const VentasPushTotals totals = waitTask(push.enviarVentasPendientes(list));
    EXPECT_EQ(totals.processed, 1);
    EXPECT_EQ(totals.errors, 1);
    const QStringList lines = messages(QStringLiteral("O-512"));
    // The text names the sale by its folio, F-O-512, while the prefixes below use the order
    // number, O-512. Each expected line is a prefix plus this same text.
    const QString text = QStringLiteral("Exception: La venta F-O-512 no tiene productos válidos en Velnor. Todos los "
                                        "productos fueron omitidos.");
    EXPECT_TRUE(lines.contains(QStringLiteral("Error al procesar venta O-512 a Velnor: ") + text));
    EXPECT_TRUE(lines.contains(QStringLiteral("Productos no encontrados en Velnor: ") + text))
        << lines.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Error procesando venta O-512: ") + text));
    EXPECT_TRUE(messages().contains(QStringLiteral("Sync Velnor: 2 ventas | Enviadas=1 | Omitidas=0 | Errores=1")));
    EXPECT_TRUE(journal().empty()) << "nothing was posted: the sale may be tried again";
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("O-512")), 0);
}

TEST_P(VentasPushOutcomes, AnErpRefusalLeavesTheSaleFreeForTheNextPass) {
    // The fault covers one post, so the later push succeeds. Its message and description are
    // empty, and the log then shows UnprocessableEntity in their place.
    sales.addPostFault(
        {ErpSaleDouble::PostFault::Kind::reply,
         LoopbackReply::json(Json{{"code", 422}, {"message", ""}, {"description", ""}, {"page", Json::array()}}, 422)});
    VentasPushService &push = newPush();
    EXPECT_THROW(process(push, venta(514, QStringLiteral("O-514"))), std::exception);
    EXPECT_TRUE(messages(QStringLiteral("O-514"))
                    .contains(QStringLiteral("Error al procesar venta: Exception: UnprocessableEntity")));
    // A refusal is a clear answer that no sale was made, so nothing stays in the journal to block
    // another post.
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(process(newPush(), venta(514, QStringLiteral("O-514"))).status, QStringLiteral("enviada"));
    EXPECT_EQ(sales.registrationsOf(QStringLiteral("O-514")), 1);
}

// The ERP took the sale but named no document.
class NoFolioPush : public VentasPushService {
public:
    using VentasPushService::VentasPushService;

protected:
    // Takes the place of the real post: it awaits the step due before posting, then returns an
    // empty list as if the ERP had named no document. The callback is taken by value, so the
    // coroutine keeps its own copy across the await.
    QCoro::Task<std::vector<DocumentoFoliosOrigen>> postToErp(Venta,
                                                              std::function<QCoro::Task<void>()> beforePost) override {
        co_await beforePost();
        co_return {};
    }
};

TEST_P(VentasPushOutcomes, AnErpAnswerWithoutFolioIsReportedAndTheSaleIsNotPostedAgain) {
    std::shared_ptr<SalesStore> s = store;
    // Exactly one of the two store arguments is set, the first for SQLite and the second for
    // Firebird.
    NoFolioPush push(isFirebird() ? nullptr : s, isFirebird() ? s : nullptr, *api, configs());
    EXPECT_EQ(waitTask(push.procesarVenta(venta(515, QStringLiteral("O-515")))).status,
              QStringLiteral("velnor_sin_folio"));
    EXPECT_TRUE(messages(QStringLiteral("O-515"))
                    .contains(QStringLiteral("No se pudo registrar la venta en el ERP - Velnor no devolvió folios")));
    ASSERT_EQ(journal().size(), 1u) << "the ERP may hold it: held until someone checks";
    // The held entry makes an ordinary push throw instead of posting, since a second post could
    // register the sale twice.
    EXPECT_THROW(process(newPush(), venta(515, QStringLiteral("O-515"))), std::exception);
    // The override above does not reach the double, so zero here proves that the ordinary push did
    // not post either.
    EXPECT_EQ(sales.postCount(), 0);
}

// The store's own combined calls: the journal entry and each link are written one by one, a
// link the store refuses leaves the others and the entry in place, and one read gives back
// both the links and the entry.
TEST_P(VentasPushOutcomes, TheStoreRecordsARegistrationWriteByWriteAndReadsItBackAtOnce) {
    DocumentoFoliosOrigen good;
    good.corvaneId = 520;
    good.corvaneFolio = QStringLiteral("F-O-520");
    good.erpId = QStringLiteral("DOC-520");
    good.erpFolio = QStringLiteral("VTA-520");
    good.documento = QStringLiteral("VENTA");
    // A link the store refuses: Firebird bounds the ERP folio; SQLite stores any folio, so a
    // trigger refuses this one.
    DocumentoFoliosOrigen refused = good;
    if (isFirebird()) {
        refused.erpFolio = QString(300, QLatin1Char('X'));
    } else {
        refused.erpFolio = QStringLiteral("RECHAZADO");
        // RAISE(ABORT) undoes just the failing insert, so writes made before it stay in place.
        waitTask(sqlite->customStatement(QStringLiteral(
            "CREATE TRIGGER rechaza_folio BEFORE INSERT ON documentos_foliosorigen_table WHEN NEW.erp_folio = "
            "'RECHAZADO' BEGIN SELECT RAISE(ABORT, 'folio rechazado (prueba)'); END")));
    }
    SaleRegistrationEntry entry;
    entry.corvaneId = 520;
    entry.noOrden = QStringLiteral("O-520");
    entry.inicio = Clock::nowLocal();
    // The refused link comes first on purpose: the good one can be stored only if the store goes
    // on after a failure.
    entry.links = {refused, good};

    const RecordedRegistration recorded = waitTask(realStore->recordRegistration(entry));
    EXPECT_FALSE(recorded.journalFailure);
    // Failures are matched to links by position, with an empty slot for a link that was written.
    // Here slot 0 holds the refusal and slot 1 is empty.
    ASSERT_EQ(recorded.linkFailures.size(), 2u);
    EXPECT_TRUE(recorded.linkFailures[0]);
    EXPECT_FALSE(recorded.linkFailures[1]);

    const StoredSale stored = waitTask(realStore->storedSale(520));
    // One link against the two in the entry below: the links table holds what was accepted, while
    // the journal keeps the refused folio too.
    ASSERT_EQ(stored.links.size(), 1u);
    EXPECT_EQ(stored.links[0].erpFolio, QStringLiteral("VTA-520"));
    ASSERT_TRUE(stored.entry.has_value());
    EXPECT_EQ(stored.entry->noOrden, QStringLiteral("O-520"));
    EXPECT_EQ(stored.entry->links.size(), 2u) << "the ERP's answer is kept whole";
    // An id with no records gives an empty result and not an error.
    const StoredSale other = waitTask(realStore->storedSale(521));
    EXPECT_TRUE(other.links.empty());
    EXPECT_FALSE(other.entry.has_value());
}

TEST_P(VentasPushOutcomes, AnEmptyListGivesZeroesAndTheSummary) {
    // With no sales the push must still finish and log its summary. It is called with true as
    // second argument, and the summary is then looked for under the MOBILE_SYNC_SALES title.
    const VentasPushTotals totals = waitTask(newPush().enviarVentasPendientes({}, true));
    EXPECT_EQ(totals.processed, 0);
    EXPECT_EQ(totals.errors, 0);
    bool found = false;
    for (const LogEntry &e : AppLogger::instance().history())
        found = found || (e.title == QStringLiteral("MOBILE_SYNC_SALES") &&
                          e.message == QStringLiteral("Sync Velnor: 0 ventas | Enviadas=0 | Omitidas=0 | Errores=0"));
    EXPECT_TRUE(found);
}

// Runs every test of the suite twice, once for each store kind, with the kind as the end of the
// test name. A new test must therefore hold for both stores or branch on isFirebird.
INSTANTIATE_TEST_SUITE_P(Stores, VentasPushOutcomes,
                         ::testing::Values(SalesStoreKind::sqlite, SalesStoreKind::firebird),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
