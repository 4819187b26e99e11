// Received orders, one order, the folio-link post with its existence check and the folio-link
// lookup: requests, answers, failures and the token renewal on a rejected token.
#include "platform_fixture.h"

#include <QElapsedTimer>
#include <QTcpServer>

using namespace corvane;
using namespace corvane::test;

namespace {

// Each test runs a CorvaneApiService against an HTTP double and checks two sides: the value or
// failure text the caller gets, and the requests, logins and printed lines recorded meanwhile. The
// fixture stores a token valid for an hour, so a login shows that the token was rejected or
// cleared. Faults are set before the call they should hit; fail covers one request by default,
// while failAlways lasts until the faults are cleared. Records add up within a test, so later
// steps call clearRequests before counting again. That call leaves faults and stored folio links
// in place.
const QDateTime kFrom(QDate(2025, 3, 1), QTime(0, 0), Qt::LocalTime);
const QDateTime kTo(QDate(2025, 3, 8), QTime(0, 0), Qt::LocalTime);

class OrdersTest : public PlatformTest {
protected:
    void SetUp() override {
        // The base SetUp goes first: it registers kUser with the double and fills the preferences,
        // and the token issued next is for that user.
        PlatformTest::SetUp();
        SessionToken::store(tokenExpiringIn(3600));
        // Sale 12 lies inside the kFrom to kTo window and sale 13 a day after its end. A list of
        // exactly one sale therefore shows that the dates took effect, not just that an answer
        // came back.
        platform.addVenta(Json{{"id", 12}, {"no_Orden", "ORD-12"}, {"estatus", "P"}, {"descuento_Importe", 5.0}},
                          QDateTime(QDate(2025, 3, 2), QTime(10, 30), Qt::LocalTime));
        platform.addVenta(Json{{"id", 13}, {"no_Orden", "ORD-13"}},
                          QDateTime(QDate(2025, 3, 9), QTime(0, 0), Qt::LocalTime)); // outside the window
    }

    // The result has two layers: an empty optional means the platform reported no sale, while an
    // optional holding an empty vector means it answered with an empty list. Failures arrive as
    // exceptions.
    std::optional<std::vector<Venta>> orders(CorvaneApiService &service) {
        return run(service.getOrdenesRecibidas(kFrom, kTo, 5));
    }
    // The failure text of a call that must fail.
    template <typename T> QString failureOf(QCoro::Task<T> &&task) {
        // run waits for the task and rethrows its exception, so a failure inside the coroutine can
        // be caught here like an ordinary one.
        try {
            run(std::move(task));
        } catch (const std::exception &e) {
            return failureText(e);
        }
        // Reached when the task ended normally. ADD_FAILURE marks the test as failed without
        // stopping it, and the empty text then fails the caller's comparison too.
        ADD_FAILURE() << "sin falla";
        return {};
    }

    // A link for sale 12 in which the cancelled flag and the article id are not set; the posted
    // body still carries them, as false and 0. Each call gives a fresh copy that a test may alter.
    static DocumentoFoliosOrigen link() {
        DocumentoFoliosOrigen f;
        f.corvaneId = 12;
        f.corvaneFolio = QStringLiteral("F-12");
        f.erpId = QStringLiteral("900");
        f.erpFolio = QStringLiteral("A-77");
        f.documento = QStringLiteral("VENTA");
        f.fechaRegistro = QDateTime(QDate(2025, 3, 2), QTime(11, 0), Qt::LocalTime);
        return f;
    }
};

} // namespace

TEST_F(OrdersTest, OrderListRequestAndAnswer) {
    CorvaneApiService service;
    const auto ventas = orders(service);
    ASSERT_TRUE(ventas.has_value());
    ASSERT_EQ(ventas->size(), 1u);
    EXPECT_EQ(ventas->at(0).id, std::optional<qint64>(12));
    EXPECT_EQ(ventas->at(0).noOrden, QStringLiteral("ORD-12"));
    EXPECT_EQ(ventas->at(0).descuentoImporte, std::optional<double>(5.0));

    // value(0) gives a default request when nothing was recorded, so a missing call fails the
    // comparisons below instead of indexing past the end.
    const RecordedRequest sent = platform.requestsTo("GET", "Ventas/GetListByFechaActualizacion").value(0);
    // The text is compared in encoded form: 2025-03-01 00:00 travels as 2025-03-01+00%3A00, with
    // the space as a plus sign. Parameter order and spelling count as well.
    EXPECT_EQ(sent.rawQuery, "fechaInicio=2025-03-01+00%3A00&fechaFin=2025-03-08+00%3A00&tipo_documento=R"
                             "&conDetalle=true&sucursal_id=5");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    // The stored token can be read after the call because no login replaced it, which the next
    // check confirms.
    EXPECT_EQ(sent.header("Authorization"), "Bearer " + SessionToken::read().toUtf8());
    EXPECT_EQ(platform.loginCount(), 0);
    EXPECT_EQ(printedStartingWith(QStringLiteral("🔄 Request URL: ")), 1);
    EXPECT_TRUE(printed.contains(QStringLiteral("✅ Se encontraron 1 ventas")));
    // Seconds are cut off, not rounded: 09:07:59 becomes 09:07.
    EXPECT_EQ(CorvaneApiService::formatDateTime(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 59), Qt::LocalTime)),
              QStringLiteral("2025-03-05 09:07"));
}

TEST_F(OrdersTest, OrderListStatusRules) {
    struct Case {
        const char *name;
        PlatformFault fault;
        // list is an optional holding a vector, none is an empty optional, and fails is an
        // exception whose text starts with the given words.
        enum { list, none, fails } outcome;
        QString text; // failure text start
    };
    // The status alone does not settle the outcome. The "no sale found" wording gives none with
    // 404 and with 201, in upper or mixed case, while other text with 404 or 202 is a failure. A
    // 200 must carry a list: an object fails, but an empty array is a valid list.
    const QList<Case> cases = {
        {"200 []", PlatformFault::status(200, Json::array()), Case::list, {}},
        {"200 objeto", PlatformFault::status(200, Json::object()), Case::fails, QStringLiteral("Exception: ")},
        {"204", PlatformFault::status(204), Case::none, {}},
        {"404 sin venta", PlatformFault::text(404, "NO SE ENCONTRO LA VENTA"), Case::none, {}},
        {"404 otro", PlatformFault::text(404, "ruta desconocida"), Case::fails,
         QStringLiteral("Exception: Error al obtener ventas: 404 - ruta desconocida")},
        {"201 sin venta", PlatformFault::text(201, "No se encontro la venta"), Case::none, {}},
        {"202 otro", PlatformFault::text(202, "aceptado"), Case::fails,
         QStringLiteral("Exception: Error al obtener ventas: 202 - aceptado")},
        {"500 HTML", PlatformFault::html500(), Case::fails,
         QStringLiteral("Exception: Error al obtener ventas: 500 - <!DOCTYPE html>")},
        {"JSON cortado", PlatformFault::truncatedJson(), Case::fails, QStringLiteral("Exception: JSON mal formado")},
    };
    CorvaneApiService service;
    for (const Case &c : cases) {
        // The fault covers one request and each case makes one call, so nothing is left over for
        // the next case.
        platform.fail("GET", "Ventas/GetListByFechaActualizacion", c.fault);
        if (c.outcome == Case::fails) {
            const QString text = failureOf(service.getOrdenesRecibidas(kFrom, kTo, 5));
            EXPECT_TRUE(text.startsWith(c.text)) << c.name << ": " << text.toStdString();
            continue;
        }
        const auto ventas = orders(service);
        EXPECT_EQ(ventas.has_value(), c.outcome == Case::list) << c.name;
        if (ventas) {
            EXPECT_TRUE(ventas->empty()) << c.name;
        }
    }
    // None of these statuses may start a token renewal, not even the failing ones.
    EXPECT_EQ(platform.loginCount(), 0);
}

TEST_F(OrdersTest, OrderListTimeOutAndRefusedConnectionFail) {
    // Set before the call so that the short limit applies; TearDown puts the scale back to 1 for
    // later tests.
    TimeLimits::setScaleForTests(0.001); // 300 s -> 300 ms
    platform.fail("GET", "Ventas/GetListByFechaActualizacion", PlatformFault::neverUnhandled());
    CorvaneApiService service;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf(service.getOrdenesRecibidas(kFrom, kTo, 5)), QStringLiteral("Exception: Timeout al obtener "
                                                                                    "ventas"));
    // A loose bound: far above the scaled 300 ms to tolerate a slow machine, far below the real
    // 300 s, so an unscaled limit would show.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(printedStartingWith(QStringLiteral("❌ Error al obtener ventas: Exception: Timeout al obtener ventas")),
              1);

    // Port 0 lets the system pick a free port. Its number must be read while the server still
    // listens; closing the server then leaves an address where nobody answers, so the connection
    // is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    Preferences::setUrlApi(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
    probe.close();
    // Built after the address was changed, so it cannot have picked up the double's address.
    CorvaneApiService refused;
    EXPECT_TRUE(failureOf(refused.getOrdenesRecibidas(kFrom, kTo, 5)).contains(QStringLiteral("conexión rechazada")));
}

TEST_F(OrdersTest, RejectedTokenIsRenewedOnceAndTheCallRepeated) {
    for (const int status : {401, 403}) {
        // Without this the second round would count the first round's login and calls too, and
        // find two logins and four calls.
        platform.clearRequests();
        platform.fail("GET", "Ventas/GetListByFechaActualizacion",
                      PlatformFault::status(status, Json::parse(R"({"MENSAJES":["Token inválido"]})")));
        CorvaneApiService service;
        // Read before the call, because the renewal overwrites the stored token.
        const QString before = SessionToken::read();
        const auto ventas = orders(service);
        ASSERT_TRUE(ventas.has_value()) << status;
        EXPECT_EQ(ventas->size(), 1u);
        EXPECT_EQ(platform.loginCount(), 1);
        const QList<RecordedRequest> calls = platform.requestsTo("GET", "Ventas/GetListByFechaActualizacion");
        // An ASSERT, since the indexing below needs both calls: the first carries the old token
        // and the repeat carries the renewed one.
        ASSERT_EQ(calls.size(), 2);
        EXPECT_EQ(calls[0].header("Authorization"), "Bearer " + before.toUtf8());
        EXPECT_NE(SessionToken::read(), before); // the renewal is stored for the next services
        EXPECT_EQ(calls[1].header("Authorization"), "Bearer " + SessionToken::read().toUtf8());
    }
}

TEST_F(OrdersTest, TokenStillRejectedAfterRenewalIsAnErrorNotZeroSales) {
    platform.failAlways("GET", "Ventas/GetListByFechaActualizacion", PlatformFault::status(401));
    CorvaneApiService service;
    // The text ends right after the dash because the 401 came with an empty body.
    EXPECT_EQ(failureOf(service.getOrdenesRecibidas(kFrom, kTo, 5)),
              QStringLiteral("Exception: Error al obtener ventas: 401 - "));
    // One login and two calls show that renewal is tried once; a second rejection ends the attempt
    // instead of looping.
    EXPECT_EQ(platform.loginCount(), 1);
    EXPECT_EQ(platform.countOf("GET", "Ventas/GetListByFechaActualizacion"), 2);

    // A login that fails too: still an error.
    platform.clearRequests();
    // The stored password no longer matches the one registered with the double, so the renewal
    // login is refused. The lasting 401 is still active, as clearRequests does not remove it.
    Preferences::setPassword(OpenEncrypter().encripter(QStringLiteral("otra")));
    CorvaneApiService wrong;
    EXPECT_TRUE(failureOf(wrong.getOrdenesRecibidas(kFrom, kTo, 5))
                    .startsWith(QStringLiteral("Exception: Error al "
                                               "obtener ventas: 401")));
    // With no new token there is nothing to repeat the call with, so it is sent once, and the
    // caller sees the original 401.
    EXPECT_EQ(platform.countOf("GET", "Ventas/GetListByFechaActualizacion"), 1);
}

TEST_F(OrdersTest, MissingTokenLogsInFirstOrReportsWhyNot) {
    Preferences::setToken(QString());
    CorvaneApiService service;
    EXPECT_EQ(orders(service)->size(), 1u);
    // The login must be the very first request: with no token stored, the order list is not tried
    // until one has been obtained.
    EXPECT_EQ(platform.requests().value(0).path, QStringLiteral("/Login/Login"));

    // The first half signed in, so the token has to be cleared again to reach the missing-token
    // path.
    Preferences::setToken(QString());
    Preferences::setPassword(OpenEncrypter().encripter(QStringLiteral("otra")));
    platform.clearRequests();
    CorvaneApiService wrong;
    const QString text = failureOf(wrong.getOrdenesRecibidas(kFrom, kTo, 5));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Exception: No hay token disponible para obtener ventas: "
                                               "APICorvaneException(metodo: LOGIN")))
        << text.toStdString();
    EXPECT_EQ(platform.countOf("GET", "Ventas/GetListByFechaActualizacion"), 0);
    // The same missing token is reported in two ways: the list call throws, whereas the
    // single-order call prints a line and gives an empty optional.
    EXPECT_EQ(run(wrong.getVentaById(12)), std::nullopt);
    EXPECT_TRUE(printed.contains(QStringLiteral("No hay token disponible")));
}

TEST_F(OrdersTest, OneOrderById) {
    CorvaneApiService service;
    const auto venta = run(service.getVentaById(12));
    ASSERT_TRUE(venta.has_value());
    EXPECT_EQ(venta->noOrden, QStringLiteral("ORD-12"));
    RecordedRequest sent = platform.requestsTo("GET", "Ventas").value(0);
    // The branch comes from the preferences here, and an explicit second argument replaces it, as
    // the next call shows with 9. The name is spelled sucursal_Id, unlike sucursal_id in the list
    // request.
    EXPECT_EQ(sent.rawQuery, "id=12&sucursal_Id=5");
    EXPECT_EQ(sent.header("Authorization"), "Bearer " + SessionToken::read().toUtf8());
    run(service.getVentaById(12, 9));
    EXPECT_EQ(platform.requestsTo("GET", "Ventas").value(1).rawQuery, "id=12&sucursal_Id=9");

    EXPECT_EQ(run(service.getVentaById(99)), std::nullopt); // 404
    EXPECT_EQ(printedStartingWith(QStringLiteral("Error al obtener venta: 404 - ")), 1);
    // A 200 with an array is not a single order. It gives an empty result like the 404 before it,
    // but is printed under a different prefix, so each count stays at 1.
    platform.fail("GET", "Ventas", PlatformFault::status(200, Json::array()));
    EXPECT_EQ(run(service.getVentaById(12)), std::nullopt);
    EXPECT_EQ(printedStartingWith(QStringLiteral("Error al obtener venta por ID: ")), 1);
    platform.fail("GET", "Ventas", PlatformFault::status(401));
    EXPECT_TRUE(run(service.getVentaById(12)).has_value()); // renewed and repeated
    EXPECT_EQ(platform.loginCount(), 1);

    TimeLimits::setScaleForTests(0.01); // 30 s -> 300 ms
    platform.fail("GET", "Ventas", PlatformFault::neverUnhandled());
    // A timeout also ends in an empty result here, whereas the order list throws on one.
    EXPECT_EQ(run(service.getVentaById(12)), std::nullopt);
}

TEST_F(OrdersTest, FolioLinkIsPostedWhenThePlatformDoesNotHoldIt) {
    CorvaneApiService service;
    EXPECT_TRUE(run(service.postFolioSistemaOrigen(link(), QStringLiteral("ORD-12"))));
    // The existence check precedes the post and asks with documento=R, although the link itself
    // carries VENTA.
    const RecordedRequest check = platform.requestsTo("GET", "DocumentoFoliosOrigen/GetByCorvaneId").value(0);
    EXPECT_EQ(check.rawQuery, "corvane_Id=12&documento=R");
    const RecordedRequest post = platform.requestsTo("POST", "DocumentoFoliosOrigen").value(0);
    EXPECT_TRUE(post.rawQuery.isEmpty());
    EXPECT_EQ(post.header("Authorization"), "Bearer " + SessionToken::read().toUtf8());
    // Compared as text, so member order, the milliseconds in the date and the absence of a zone
    // suffix are all fixed by this check.
    EXPECT_EQ(dumpJson(post.json()), R"({"corvane_Id":12,"corvane_Folio":"F-12","erp_Id":"900","erp_Folio":"A-77",)"
                                     R"("documento":"VENTA","fecha_Registro":"2025-03-02T11:00:00.000",)"
                                     R"("cancelado":false,"articulo_Id":0})");
    EXPECT_TRUE(printed.contains(QStringLiteral("Folio enviado correctamente")));
    ASSERT_EQ(platform.folios().size(), 1);

    // Now the platform holds it: nothing more is sent.
    platform.clearRequests();
    // The double keeps the posted link when its request record is cleared, and the steps below
    // depend on that.
    EXPECT_TRUE(run(service.existeFolioSistemaOrigen(link())));
    EXPECT_TRUE(run(service.postFolioSistemaOrigen(link(), QStringLiteral("ORD-12"))));
    EXPECT_EQ(platform.countOf("POST", "DocumentoFoliosOrigen"), 0);
    EXPECT_TRUE(printed.contains(QStringLiteral("ℹ️ El folio A-77 ya se encuentra registrado en la venta ORD-12")));

    // Another ERP folio of the same sale is not the same link.
    DocumentoFoliosOrigen other = link();
    // The sale id still matches, so this shows that the ERP folio is part of the comparison.
    other.erpFolio = QStringLiteral("A-78");
    EXPECT_FALSE(run(service.existeFolioSistemaOrigen(other)));
    DocumentoFoliosOrigen noSale = link();
    noSale.corvaneId.reset();
    platform.clearRequests();
    EXPECT_FALSE(run(service.existeFolioSistemaOrigen(noSale)));
    // Without a sale id there is nothing to ask for, so the answer is false with no request sent.
    EXPECT_TRUE(platform.requests().isEmpty());
}

TEST_F(OrdersTest, FolioPostFailuresReachTheCaller) {
    CorvaneApiService service;
    platform.fail("POST", "DocumentoFoliosOrigen", PlatformFault::text(500, "caído"));
    EXPECT_EQ(failureOf(service.postFolioSistemaOrigen(link(), QStringLiteral("ORD-12"))),
              QStringLiteral("Exception: Error al subir el Documento folio de la venta ORD-12: 500 - caído"));
    EXPECT_EQ(printedStartingWith(QStringLiteral("Error al enviar folio: Exception: Error al subir")), 1);

    // A failed existence check means "post it".
    platform.fail("GET", "DocumentoFoliosOrigen/GetByCorvaneId", PlatformFault::html500());
    EXPECT_TRUE(run(service.postFolioSistemaOrigen(link(), QStringLiteral("ORD-12"))));
    EXPECT_EQ(printedStartingWith(QStringLiteral("Error al verificar folio: ")), 1);

    // A rejected token is renewed once.
    platform.clearRequests();
    // Sale 12 is now linked by the post that succeeded, and repeating it would be skipped without
    // a POST. Each later step therefore uses a new sale id.
    DocumentoFoliosOrigen second = link();
    second.corvaneId = 14;
    platform.fail("POST", "DocumentoFoliosOrigen", PlatformFault::status(401));
    EXPECT_TRUE(run(service.postFolioSistemaOrigen(second, QStringLiteral("ORD-14"))));
    EXPECT_EQ(platform.loginCount(), 1);
    EXPECT_EQ(platform.countOf("POST", "DocumentoFoliosOrigen"), 2);
    platform.failAlways("POST", "DocumentoFoliosOrigen", PlatformFault::status(403));
    second.corvaneId = 15;
    EXPECT_TRUE(
        failureOf(service.postFolioSistemaOrigen(second, QStringLiteral("ORD-15")))
            .startsWith(QStringLiteral("Exception: Error al subir el Documento folio de la venta ORD-15: 403")));

    TimeLimits::setScaleForTests(0.01); // 30 s -> 300 ms, 10 s -> 100 ms
    // Removes the lasting 403, which would otherwise answer the post before the time limit could
    // run out.
    platform.clearFaults();
    platform.fail("POST", "DocumentoFoliosOrigen", PlatformFault::never());
    second.corvaneId = 16;
    EXPECT_EQ(failureOf(service.postFolioSistemaOrigen(second, QStringLiteral("ORD-16"))),
              QStringLiteral("Exception: Timeout al enviar folio"));
}

TEST_F(OrdersTest, FolioLookupTellsNoLinkFromAFailedLookup) {
    CorvaneApiService service;
    struct Case {
        const char *name;
        // No value means no fault: the double answers with the two links stored below.
        std::optional<PlatformFault> fault;
        FolioLookup::Kind kind;
    };
    platform.addFolio(Json{{"corvane_Id", 12}, {"erp_Folio", "A-1"}});
    platform.addFolio(Json{{"corvane_Id", 12}, {"erp_Folio", "A-2"}});
    // Every answer that plainly says "nothing there" gives none: an empty list, null, an empty
    // body, 204 or 404. Errors and content that cannot be read as links give failed, so a caller
    // does not mistake an outage for a missing link.
    const QList<Case> cases = {
        {"dos vínculos", std::nullopt, FolioLookup::Kind::found},
        {"lista vacía", PlatformFault::status(200, Json::array()), FolioLookup::Kind::none},
        {"null", PlatformFault::text(200, "null", "application/json"), FolioLookup::Kind::none},
        {"cuerpo vacío", PlatformFault::status(200), FolioLookup::Kind::none},
        {"objeto", PlatformFault::status(200, Json{{"corvane_Id", 12}, {"erp_Folio", "B-1"}}),
         FolioLookup::Kind::found},
        {"204", PlatformFault::status(204), FolioLookup::Kind::none},
        {"404", PlatformFault::status(404), FolioLookup::Kind::none},
        {"500", PlatformFault::status(500), FolioLookup::Kind::failed},
        {"HTML", PlatformFault::html500(), FolioLookup::Kind::failed},
        {"JSON cortado", PlatformFault::truncatedJson(), FolioLookup::Kind::failed},
        {"lista rara", PlatformFault::status(200, Json::parse("[1]")), FolioLookup::Kind::failed},
        {"401 dos veces", PlatformFault::status(401), FolioLookup::Kind::failed},
    };
    for (const Case &c : cases) {
        platform.clearFaults();
        // The 401 case needs two rejections. With one, the renewed token would be accepted on the
        // repeat, the two stored links would come back and the kind would be found.
        if (c.fault)
            platform.fail("GET", "DocumentoFoliosOrigen/GetByCorvaneId", *c.fault,
                          std::string_view(c.name) == "401 dos veces" ? 2 : 1);
        const FolioLookup r = run(service.getFoliosByCorvaneId(12));
        EXPECT_EQ(r.kind, c.kind) << c.name;
        // The error text is filled exactly when the lookup failed, and the next check ties first()
        // to found in the same way.
        EXPECT_EQ(r.error.isEmpty(), c.kind != FolioLookup::Kind::failed) << c.name;
        EXPECT_EQ(r.first().has_value(), c.kind == FolioLookup::Kind::found) << c.name;
    }
    TimeLimits::setScaleForTests(0.01);
    platform.fail("GET", "DocumentoFoliosOrigen/GetByCorvaneId", PlatformFault::neverUnhandled());
    // A timeout is returned as a failed lookup, not thrown.
    EXPECT_EQ(run(service.getFoliosByCorvaneId(12)).kind, FolioLookup::Kind::failed);
}
