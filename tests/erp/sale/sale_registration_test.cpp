/*
 * Drives postVenta and cancelVenta against the loopback ERP and checks both what the caller gets
 * back and what the ERP received. A sale is converted, the caller's note is awaited, and then the
 * document is posted; a cancelled status goes to cancellation instead. Faults are scripted just
 * before the call they should hit. Much of the code settles one question after a failure: whether
 * the document was not sent, was refused, or may exist in the ERP.
 */
#include "erp/sale/sale_erp_test_fixture.h"

#include "erp/sale/sale_post_error.h"

#include "records/venta.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

// Adds one small valid sale and helpers that script a fault and catch the failure it leads to.
class SaleRegistration : public SaleErpTest {
protected:
    static Venta order(const QString &estatus = QStringLiteral("P")) {
        // One line of 86.21 plus 13.79 tax, so the payment must come to 100.00. There are no links
        // to ERP documents, which is why cancelling this order as it stands fails.
        Json json{{"id", 900},
                  {"no_Orden", "R-900"},
                  {"folio", "F-900"},
                  {"estatus", estatus.toStdString()},
                  {"venta_Detalles", Json::array({Json{{"no_Detalle", "1"},
                                                       {"clave_Articulo", ErpFixture::kPlain.toStdString()},
                                                       {"cantidad", 1.0},
                                                       {"precio_Total", 86.21},
                                                       {"impuesto_Total", 13.79}}})}};
        return Venta::fromJson(json);
    }
    // The failure of a post, with what is known of the document.
    std::pair<QString, SalePostOutcome> failedPost(const std::shared_ptr<APIVelnor> &client, const Venta &venta) {
        // Other exception types pass through and fail the test by themselves, so a failure without
        // an outcome cannot go unnoticed.
        try {
            await(client->postVenta(venta));
        } catch (const SalePostException &e) {
            return {e.text(), e.outcome()};
        }
        // ADD_FAILURE does not leave the function, so an empty pair is returned and the caller's
        // comparisons still run.
        ADD_FAILURE() << "no failure";
        return {};
    }
    void scriptPost(const LoopbackReply &reply,
                    ErpSaleDouble::PostFault::Kind kind = ErpSaleDouble::PostFault::Kind::reply) {
        sales.addPostFault({kind, reply, 1});
    }
};

TEST_F(SaleRegistration, AnAcceptedPostGivesOneFolioLinkOfTheSale) {
    const auto client = saleClient();
    // The link carries its registration time, so the clock has to be fixed before the post for the
    // text below to match.
    Clock::setForTests([] { return QDateTime(QDate(2025, 3, 31), QTime(12, 0)); });
    const std::vector<DocumentoFoliosOrigen> links = await(client->postVenta(order()));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(dumpJson(links[0].toJson()),
              R"({"corvane_Id":900,"corvane_Folio":"F-900","erp_Id":"DOC-1","erp_Folio":"VTA-1","documento":"VENTA",)"
              R"("fecha_Registro":"2025-03-31T12:00:00.000","cancelado":false,"articulo_Id":0})");
    ASSERT_EQ(sales.registrations().size(), 1);
    const Json posted = sales.registrations()[0].sale;
    // The comment joins the order number and the folio of the sale. The payment below takes its id
    // from PAYMENT_ID in the fixture's settings and its amount from the line with tax.
    EXPECT_EQ(posted.value("comment", Json()), Json("Venta Orden: R-900 - Folio: F-900"));
    EXPECT_EQ(dumpJson(posted.value("payments", Json())), R"([{"paymentId":"01","amount":"100.00"}])");

    // An answer without series-folio gives an empty ERP folio.
    scriptPost(LoopbackReply::json(Json{{"data", Json{{"id", "DOC-77"}}}}, 201));
    EXPECT_EQ(await(client->postVenta(order()))[0].erpFolio, QString());
}

TEST_F(SaleRegistration, RefusedPostsGiveTheErpsErrorTextAndWhatIsKnownOfTheDocument) {
    const auto client = saleClient();
    struct Case {
        LoopbackReply reply;
        QString text;
        SalePostOutcome outcome;
    };
    // The text after "Exception: " comes from the error form when the body can be read as one,
    // else it is the raw body. The two JSON answers with status 500 differ in their code member:
    // with it the refusal is the ERP's own, without it the sale may have been registered. A 204 is
    // a success status but names no document, so it stays unknown.
    const Case cases[] = {
        {LoopbackReply::json(Json{{"code", 422}, {"message", ""}, {"description", ""}, {"page", Json::array()}}, 422),
         QStringLiteral("Exception: UnprocessableEntity"), SalePostOutcome::refused},
        {LoopbackReply::json(Json{{"code", 400}, {"page", Json::array({" ", " Cliente inválido "})}}, 400),
         QStringLiteral("Exception: Cliente inválido"), SalePostOutcome::refused},
        {LoopbackReply::text("<html>error</html>", 400), QStringLiteral("Exception: <html>error</html>"),
         SalePostOutcome::refused},
        // Every 4xx is the ERP's refusal, a conflict included.
        {LoopbackReply::json(Json{{"message", "Documento duplicado"}}, 409),
         QStringLiteral("Exception: Documento duplicado"), SalePostOutcome::refused},
        // A 5xx in the ERP's own error form is a refusal; any other 5xx leaves the outcome open.
        {LoopbackReply::json(Json{{"code", 500}, {"message", "Error al guardar"}, {"page", Json::array()}}, 500),
         QStringLiteral("Exception: Error al guardar"), SalePostOutcome::refused},
        {LoopbackReply::json(Json{{"message", "Error interno"}}, 500), QStringLiteral("Exception: Error interno"),
         SalePostOutcome::unknown},
        {LoopbackReply::text("<html>Bad Gateway</html>", 502, "text/html"),
         QStringLiteral("Exception: <html>Bad Gateway</html>"), SalePostOutcome::unknown},
        {LoopbackReply::json(Json{{"code", "x"}, {"page", "no es lista"}}, 503),
         QStringLiteral(R"(Exception: {"code":"x","page":"no es lista"})"), SalePostOutcome::unknown},
        {LoopbackReply::empty(204), QStringLiteral("Exception: "), SalePostOutcome::unknown},
    };
    for (const Case &c : cases) {
        // Scripted anew in each round, since a scripted reply is used up by the post it answers.
        scriptPost(c.reply);
        const auto [text, outcome] = failedPost(client, order());
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(outcome, c.outcome) << c.text.toStdString();
    }
    // Taken, then an answer that cannot be read: the document may exist.
    scriptPost(LoopbackReply::text("no es json", 201), ErpSaleDouble::PostFault::Kind::registerThenReply);
    // registerThenReply makes the ERP keep the document before it sends the unreadable answer.
    // Reporting refused here would invite a second post and so a duplicate sale.
    EXPECT_EQ(failedPost(client, order()).second, SalePostOutcome::unknown);
    // A conversion failure posts nothing.
    Venta empty = order();
    empty.ventaDetalles.clear();
    // The missing lines are noticed while the sale is converted, so the outcome is notSent and the
    // caller may correct and repeat it without risk of a duplicate.
    const auto [text, outcome] = failedPost(client, empty);
    EXPECT_EQ(text, QStringLiteral("Exception: La venta R-900 no tiene detalles"));
    EXPECT_EQ(outcome, SalePostOutcome::notSent);
}

// Checks the classification directly on results, including connection failures that the scripted
// posts above do not produce.
TEST(SalePostOutcomeTest, OnlyAnAnswerlessOrUnreadableOutcomeIsUnknown) {
    VelnorRestResult refusedConnection =
        VelnorRestResult::transportFailure(QStringLiteral("No se pudo conectar"), ErpErrorKind::transport);
    // The flag makes the difference, not the error kind: the lost connection below is a transport
    // failure too, but without the flag its outcome is unknown.
    refusedConnection.notSent = true;
    VelnorRestResult noToken = VelnorRestResult::transportFailure(QStringLiteral("sin token"), ErpErrorKind::noToken);
    noToken.notSent = true;
    // A 202 is a success yet stays unknown. A 302 or 4xx is a refusal whatever its body, while a
    // 5xx needs the ERP's error form: a body with code 500 is refused, one with just an error
    // member is unknown.
    const struct {
        const char *name;
        VelnorRestResult result;
        SalePostOutcome outcome;
    } cases[] = {
        {"no connection", refusedConnection, SalePostOutcome::notSent},
        {"no token", noToken, SalePostOutcome::notSent},
        {"connection lost after writing",
         VelnorRestResult::transportFailure(QStringLiteral("El servidor cerró la conexión"), ErpErrorKind::transport),
         SalePostOutcome::unknown},
        {"no answer in time", VelnorRestResult::transportFailure(QStringLiteral("Tiempo"), ErpErrorKind::timeout),
         SalePostOutcome::unknown},
        {"202", VelnorRestResult::success(202, QString(), QString(), std::nullopt), SalePostOutcome::unknown},
        {"302", VelnorRestResult::httpFailure(302, QString()), SalePostOutcome::refused},
        {"404", VelnorRestResult::httpFailure(404, QStringLiteral("<html/>")), SalePostOutcome::refused},
        {"409", VelnorRestResult::httpFailure(409, QStringLiteral(R"({"code":409,"message":"x"})")),
         SalePostOutcome::refused},
        {"500 ERP", VelnorRestResult::httpFailure(500, QStringLiteral(R"({"code":500,"description":"x"})")),
         SalePostOutcome::refused},
        {"500 other", VelnorRestResult::httpFailure(500, QStringLiteral(R"({"error":"x"})")), SalePostOutcome::unknown},
        {"504 empty", VelnorRestResult::httpFailure(504, QString()), SalePostOutcome::unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(saleOutcomeOf(c.result), c.outcome) << c.name;
}

TEST_F(SaleRegistration, TheCallerIsToldImmediatelyBeforeThePostAndNeverForANotPostedSale) {
    const auto client = saleClient();
    int told = 0;
    // -1 cannot be a real count, so a note that did not run shows up in the comparisons below.
    int postsWhenTold = -1;
    int graphWhenTold = -1;
    // The coroutine reaches its captures through this lambda object, so the lambda has to stay
    // alive until the post has finished; a named local ensures that.
    const APIVelnor::BeforeSalePost note = [&]() -> QCoro::Task<void> {
        ++told;
        postsWhenTold = sales.postCount();
        graphWhenTold = int(erp.graphCalls().size());
        co_return;
    };
    EXPECT_EQ(await(client->postVenta(order(), note)).size(), 1u);
    EXPECT_EQ(told, 1);
    // Zero posts at the time of the note shows that it ran before the sale went out, so a caller
    // can record the attempt first.
    EXPECT_EQ(postsWhenTold, 0);
    // The count seen by the note equals the final one, so no graph query follows the note and no
    // conversion failure can come after the caller was told.
    EXPECT_EQ(graphWhenTold, int(erp.graphCalls().size())) << "the conversion is done before";

    Venta empty = order();
    empty.ventaDetalles.clear();
    EXPECT_THROW(await(client->postVenta(empty, note)), SalePostException);
    // The count stays at 1: a sale without lines fails in the conversion, ahead of the note.
    EXPECT_EQ(told, 1);

    // A failing note stops the post.
    const APIVelnor::BeforeSalePost failing = []() -> QCoro::Task<void> {
        // The co_return after the throw is unreachable but makes the lambda a coroutine. Without
        // it the exception would leave the call itself rather than arrive through the awaited
        // task.
        throw std::runtime_error("registro no escrito");
        co_return;
    };
    // The first sale of this test was already posted, so the count is compared with its value just
    // before the call, not with zero.
    const int posts = sales.postCount();
    EXPECT_THROW(await(client->postVenta(order(), failing)), std::runtime_error);
    EXPECT_EQ(sales.postCount(), posts);
}

TEST_F(SaleRegistration, ARejectedTokenIsRenewedOnceAndThePostRepeated) {
    const auto client = saleClient();
    // The scripted 401 answers the first post; the repeat gets the ERP's normal answer. That makes
    // two posts and one login, the login being the renewal.
    scriptPost(LoopbackReply::json(Json{{"message", "Token vencido"}}, 401));
    const auto links = await(client->postVenta(order()));
    EXPECT_EQ(links.size(), 1u);
    EXPECT_EQ(sales.postCount(), 2);
    EXPECT_EQ(erp.loginCount(), 1);

    // When the renewal gives no token the 401 stands.
    erp.setAccount(kEmail, QStringLiteral("otra-clave"), 17);
    // The ERP now expects another password, so the login for a new token fails and the caller sees
    // the text of the 401 rather than that of the login.
    scriptPost(LoopbackReply::json(Json{{"message", "Token vencido"}}, 401));
    EXPECT_EQ(failedPost(client, order()).first, QStringLiteral("Exception: Token vencido"));
}

TEST_F(SaleRegistration, StatusWordsDecideBetweenPostAndCancel) {
    struct Case {
        const char *estatus;
        const char *word;
    };
    // Single letters are matched in either case, so t gives TERMINADA and c gives CANCELADO. Text
    // that is no known letter, like x or CANCELADA, comes back unchanged.
    for (const Case &c :
         {Case{"F", "FACTURADA"}, Case{"t", "TERMINADA"}, Case{"P", "PENDIENTE"}, Case{"c", "CANCELADO"},
          Case{"CANCELADO", "CANCELADO"}, Case{"CANCELADA", "CANCELADA"}, Case{"x", "x"}})
        EXPECT_EQ(Conversor::getStatus(order(QString::fromLatin1(c.estatus))), QString::fromUtf8(c.word));
    Venta none = order();
    // A missing status counts as pending, which means the sale would be posted.
    none.estatus.reset();
    EXPECT_EQ(Conversor::getStatus(none), QStringLiteral("PENDIENTE"));

    const auto client = saleClient();
    // A lower-case c is cancelled, not posted: without links that fails.
    try {
        // postVenta itself hands a cancelled sale over to cancellation, which needs links to ERP
        // documents; order() has none.
        await(client->postVenta(order(QStringLiteral("c"))));
        FAIL() << "no failure";
    } catch (const VelnorException &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Exception: La venta R-900 no tiene folios de VELNOR"));
    }
    EXPECT_EQ(sales.postCount(), 0);
    // "CANCELADA" is posted, and its link is not marked cancelled.
    EXPECT_FALSE(await(client->postVenta(order(QStringLiteral("CANCELADA"))))[0].cancelado);
}

TEST_F(SaleRegistration, CancellationConsultsEachDocumentAndSendsItsUuidAndRegister) {
    // The ERP holds both documents from the start. The last argument of the second marks it as
    // already cancelled, which matters once the ERP refuses cancellations.
    sales.addDocument(QStringLiteral("DOC-50"), QStringLiteral("VTA-50"), QStringLiteral("d-50"),
                      QStringLiteral("cr-9"));
    sales.addDocument(QStringLiteral("DOC-51"), QStringLiteral("VTA-51"), QStringLiteral("d-51"),
                      QStringLiteral("cr-9"), true);
    const auto client = saleClient();
    Venta venta = order(QStringLiteral("C"));
    DocumentoFoliosOrigen a;
    a.erpId = QStringLiteral("DOC-50");
    a.erpFolio = QStringLiteral("VTA-50");
    DocumentoFoliosOrigen b;
    b.erpId = QStringLiteral("DOC-51");
    b.erpFolio = QStringLiteral("VTA-51");
    venta.documentoFoliosOrigen = {a, b};
    sales.setCancelStatus(200);
    // Both links are sent for cancellation, including the one already cancelled, as the two bodies
    // show.
    EXPECT_EQ(await(client->cancelVenta(venta)).size(), 2u);
    ASSERT_EQ(sales.cancelBodies().size(), 2);
    // The link knows just DOC-50; the uuid and the register come from the consult, so the consult
    // has to precede the cancellation.
    EXPECT_EQ(dumpJson(sales.cancelBodies()[0]), R"({"uuid":"d-50","cashRegisterUuid":"cr-9"})");
    const auto consults = erp.callsTo(QStringLiteral("generatedV2"));
    ASSERT_EQ(consults.size(), 2);
    EXPECT_EQ(dumpJson(consults[0].variables), R"({"objectId":"DOC-50","branchId":17})");

    // The ERP refuses: a document it reports cancelled is fine, one it does not know fails.
    sales.setCancelStatus(500);
    venta.documentoFoliosOrigen = {b};
    EXPECT_NO_THROW(await(client->cancelVenta(venta)));
    DocumentoFoliosOrigen unknown;
    // The ERP has no such document, so nothing shows it as cancelled and the refusal becomes an
    // error naming the order and the ERP folio.
    unknown.erpId = QStringLiteral("DOC-404");
    unknown.erpFolio = QStringLiteral("VTA-404");
    venta.documentoFoliosOrigen = {unknown};
    try {
        await(client->cancelVenta(venta));
        FAIL() << "no failure";
    } catch (const VelnorException &e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("Exception: No se pudo cancelar la venta R-900 con folio VTA-404 en VELNOR"));
    }
    // Even without a consulted document the request is still sent, with both members empty rather
    // than left out.
    EXPECT_EQ(dumpJson(sales.cancelBodies().last()), R"({"uuid":"","cashRegisterUuid":""})");
}

} // namespace
} // namespace corvane::test
