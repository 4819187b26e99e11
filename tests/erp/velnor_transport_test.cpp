/*
 * Checks the two ways the ERP client talks HTTP, using a loopback server. REST calls report
 * success and failure alike in a VelnorRestResult, while GraphQL calls raise errors that attempt()
 * turns into an Outcome. A test first scripts a reply or fault, then runs the call and compares
 * the result, the recorded request or the console lines. Handlers, faults and console lines build
 * up within a test, so the order of these steps matters.
 */
#include "erp/api_velnor.h"
#include "erp/velnor_documents.h"
#include "erp_test_fixture.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

class VelnorRest : public ErpTest {
protected:
    // Answers the login-base path "probe" with `reply` and calls the REST transport on it.
    VelnorRestResult probe(const LoopbackReply &reply) {
        // The handler stays registered after this method returns, so it holds its own copy of the
        // reply. Tests that probe repeatedly count on the newest handler answering the path.
        erp.server().on("POST", QStringLiteral("/auth/login/v1/probe"),
                        [reply](const RecordedRequest &) { return reply; });
        APIVelnor api(settings());
        // The last argument, true, selects the login base. Without it the call goes to the API
        // base, as in ApiBaseCallsCarryTheBearerToken.
        return run(api.getResponseVelnor(QStringLiteral("probe"), QStringLiteral(R"({"a":1})"), true));
    }
};

class VelnorGraph : public ErpTest {
protected:
    // Turns a raised error into a value, so tests can inspect its kind and text and still go on to
    // a further call.
    Outcome<std::vector<Categoria>> categories() {
        auto api = client();
        return attempt(api->getCategorias());
    }
    QString endpoint() const { return erp.apiBase() + QStringLiteral("graph/v1/"); }
};

// A port where nothing listens.
quint16 closedPort() {
    // The port is read while the server exists. The server is destroyed on return, which leaves
    // the port without a listener.
    LoopbackServer server;
    return server.port();
}

} // namespace

TEST_F(VelnorRest, SuccessListUnwrapsTheDataMember) {
    const VelnorRestResult object =
        probe(LoopbackReply::json(Json{{"data", Json{{"folio", "V-1"}, {"n", 2}}}}, 201).withHeader("cauth", "c-1"));
    // A success list has seven entries. The object under "data" comes back as compact JSON text,
    // not as a nested value, and the cauth header fills the last entry.
    EXPECT_EQ(object.toList(), Json::array({true, R"({"folio":"V-1","n":2})", false, 201, false,
                                            "application/json; charset=utf-8", "c-1"}));
    EXPECT_EQ(object.size(), 7);

    // A string under "data" is returned without its JSON quotes, and a missing cauth header leaves
    // that member unset.
    const VelnorRestResult text = probe(LoopbackReply::json(Json{{"data", "hecho"}}));
    EXPECT_EQ(text.data, QStringLiteral("hecho"));
    EXPECT_FALSE(text.cauth);

    // A body that isn't JSON is passed through unchanged with success kept, and the content type
    // is lowercased.
    const VelnorRestResult plain = probe(LoopbackReply::text("no es json", 200, "Text/Plain"));
    EXPECT_EQ(plain.data, QStringLiteral("no es json"));
    EXPECT_EQ(plain.mime, QStringLiteral("text/plain"));

    // With no "data" member to unwrap, the whole body is the result.
    const VelnorRestResult noData = probe(LoopbackReply::json(Json{{"folio", 1}}));
    EXPECT_EQ(noData.data, QStringLiteral(R"({"folio":1})"));

    // The request itself: a JSON POST of the given text.
    const auto sent = erp.server().requestsTo("POST", QStringLiteral("/auth/login/v1/probe"));
    EXPECT_EQ(sent.last().body, QByteArray(R"({"a":1})"));
    EXPECT_EQ(sent.last().header("Content-Type"), "application/json");
}

TEST_F(VelnorRest, StatusBoundsAndConsoleLines) {
    struct Case {
        int status;
        bool success;
        bool printed;
    };
    // The cases sit on the edges: 200 and 300 both succeed, 301 and 399 fail silently, and 404 and
    // 500 fail with console lines.
    for (const Case c : {Case{200, true, false}, Case{300, true, false}, Case{301, false, false},
                         Case{399, false, false}, Case{404, false, true}, Case{500, false, true}}) {
        // Without this, the 500 case would find the response line left by the 404 case and pass on
        // it.
        console.clear();
        LoopbackReply reply = LoopbackReply::json(Json{{"message", "m"}}, c.status);
        // Each 3xx reply names a Location, so the code check below also shows that the redirect
        // isn't followed.
        if (c.status >= 300 && c.status < 400)
            reply.withHeader("Location", "/elsewhere");
        const VelnorRestResult r = probe(reply);
        EXPECT_EQ(r.status, c.success) << c.status;
        EXPECT_EQ(r.code, c.status);
        // A failure has the short four-entry list, without the MIME type and cauth entries of a
        // success.
        EXPECT_EQ(r.size(), c.success ? 7 : 4);
        EXPECT_FALSE(r.failedHost);
        EXPECT_EQ(consoleHas(QStringLiteral("status code: %1").arg(c.status)), c.printed) << c.status;
        if (c.printed) {
            EXPECT_TRUE(consoleHas(QStringLiteral(R"(response: {"message":"m"})")));
        }
    }
}

TEST_F(VelnorRest, FailureBodyIsCutAtFiveHundredCharacters) {
    // One character over the limit: 501 becomes 500 followed by "...", while the 500-character
    // body below is printed whole.
    const QByteArray long501(501, 'x');
    probe(LoopbackReply::text(long501, 500));
    EXPECT_TRUE(consoleHas(QStringLiteral("response: ") + QString(500, QLatin1Char('x')) + QStringLiteral("...")));
    console.clear();
    probe(LoopbackReply::text(QByteArray(500, 'y'), 500));
    EXPECT_TRUE(consoleHas(QStringLiteral("response: ") + QString(500, QLatin1Char('y'))));
}

TEST_F(VelnorRest, NoAnswerGivesTheTransportFailureList) {
    VelnorEndpoints endpoints;
    // Only the login base points at the closed port, so the call has to pass true to reach it.
    endpoints.loginBase = QStringLiteral("http://127.0.0.1:%1/login/v1/").arg(closedPort());
    APIVelnor refused(settings(), {}, endpoints);
    const VelnorRestResult r = run(refused.getResponseVelnor(QStringLiteral("account"), QStringLiteral("{}"), true));
    // The 500 here comes from the client, since no server answered. The third entry, failedHost,
    // is what separates this from a real HTTP 500. The message is compared with itself because its
    // wording isn't fixed here; the next check only requires that there is one.
    EXPECT_EQ(r.toList(), Json::array({false, r.data.toStdString(), true, 500}));
    EXPECT_FALSE(r.data.isEmpty());
    EXPECT_EQ(r.failureKind, ErpErrorKind::transport);
    EXPECT_TRUE(consoleHas(QStringLiteral("Error in BaseRepo: ") + r.data));

    // The 120 s limit (shortened) until the answer's headers.
    TimeLimits::setScaleForTests(0.001);
    erp.addFault(QStringLiteral("account"), ErpFault::neverAnswer());
    APIVelnor api(settings());
    const VelnorRestResult late = run(api.getResponseVelnor(QStringLiteral("account"), QStringLiteral("{}"), true));
    EXPECT_EQ(late.failureKind, ErpErrorKind::timeout);
    EXPECT_TRUE(late.failedHost);
    EXPECT_EQ(late.code, 500);
    EXPECT_TRUE(late.data.contains(QStringLiteral("120 ms")));
}

TEST_F(VelnorRest, ApiBaseCallsCarryTheBearerToken) {
    erp.server().on("POST", QStringLiteral("/api/sale/v1/sale"), [](const RecordedRequest &) {
        return LoopbackReply::json(Json{{"data", Json{{"ok", true}}}});
    });
    // Issuing the token beforehand gives the header check below an exact value to compare with.
    const QString token = erp.issueToken();
    APIVelnor api(settings(token));
    const VelnorRestResult r = run(api.getResponseVelnor(QStringLiteral("sale/v1/sale"), QStringLiteral("{}")));
    EXPECT_TRUE(r.status);
    EXPECT_EQ(erp.server().requestsTo("POST", QStringLiteral("/api/sale/v1/sale")).last().header("Authorization"),
              "Bearer " + token.toUtf8());
}

TEST_F(VelnorGraph, SendsOneQueryWithItsVariables) {
    auto api = client();
    const Json data = run(api->postGraph(api->graphUrl(), VelnorDocuments::category(),
                                         Json{{"uuid", ErpFixture::kCategory.toStdString()}}));
    // postGraph returns what is inside "data", so the operation's name is the first key.
    EXPECT_EQ(data["category"]["name"], "Bebidas");
    const GraphCall call = erp.graphCalls().last();
    EXPECT_EQ(call.path, QStringLiteral("/api/graph/v1/"));
    EXPECT_EQ(call.document, VelnorDocuments::category());
    EXPECT_EQ(call.variables, Json({{"uuid", ErpFixture::kCategory.toStdString()}}));
    const RecordedRequest request = erp.server().requestsTo("POST", QStringLiteral("/api/graph/v1/")).last();
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_TRUE(request.header("Authorization").startsWith("Bearer eyJ"));
    EXPECT_EQ(request.json().size(), 2u); // "query" and "variables" only
}

TEST_F(VelnorGraph, EmptyAnswersRaiseThePartsTexts) {
    // Two single-use faults are queued for one operation and are used up in the order added: the
    // first categories() call meets the answer without members, the second the null data. Swapping
    // either pair breaks the expected texts.
    erp.addFault(QStringLiteral("categoryList"), ErpFault::noMembers().times(1));
    erp.addFault(QStringLiteral("categoryList"), ErpFault::nullData().times(1));
    const auto empty = categories();
    ASSERT_TRUE(empty.error);
    EXPECT_EQ(empty.error->text(), QStringLiteral("Exception: Respuesta GraphQL vacía (data.isEmpty)."));
    EXPECT_EQ(empty.error->kind(), ErpErrorKind::emptyData);
    const auto null = categories();
    ASSERT_TRUE(null.error);
    EXPECT_EQ(null.error->text(), QStringLiteral("Exception: Respuesta GraphQL vacía (data == null)."));
    EXPECT_TRUE(consoleHas(QStringLiteral("💥 GraphQL Fatal Error: ") + endpoint()));
    EXPECT_TRUE(consoleHas(QStringLiteral("   Error: Exception: Respuesta GraphQL vacía (data == null).")));
    EXPECT_TRUE(consoleHas(QStringLiteral("[POST_GRAPH] Error inesperado en POST_GRAPH - ") + endpoint() +
                           QStringLiteral(" | Exception: Respuesta GraphQL vacía (data == null).")));
}

TEST_F(VelnorGraph, ErrorsWithDataRaiseEveryMessage) {
    erp.addFault(QStringLiteral("categoryList"), ErpFault::graphql({QStringLiteral("A"), QStringLiteral("B")}));
    const auto outcome = categories();
    ASSERT_TRUE(outcome.error);
    // The same messages are joined in two ways: by a line break in the exception and by a comma on
    // the console.
    EXPECT_EQ(outcome.error->message(), QStringLiteral("A\nB"));
    EXPECT_EQ(outcome.error->text(), QStringLiteral("Exception: A\nB"));
    EXPECT_EQ(outcome.error->kind(), ErpErrorKind::graphqlErrors);
    EXPECT_TRUE(consoleHas(QStringLiteral("❌ GraphQL Error en ") + endpoint()));
    EXPECT_TRUE(consoleHas(QStringLiteral("   A, B")));
}

TEST_F(VelnorGraph, EveryFaultHasItsKind) {
    TimeLimits::setScaleForTests(0.001); // 300 s become 300 ms
    struct Case {
        const char *name;
        ErpFault fault;
        ErpErrorKind kind;
        // Whether the text starts with "Exception: ". HTTP and malformed-answer failures do;
        // reader failures and timeouts keep their own wording.
        bool prefixed;
    };
    // The delayed answer does arrive, but 2 s is far beyond the scaled 300 ms, so it counts as a
    // timeout just like no answer at all.
    const std::vector<Case> cases{
        {"http 500", ErpFault::http(500), ErpErrorKind::httpStatus, true},
        {"http 401", ErpFault::http(401), ErpErrorKind::httpStatus, true},
        {"no JSON", ErpFault::malformed(), ErpErrorKind::badAnswer, true},
        {"wrong kind", ErpFault::field(Json{{"name", 5}}), ErpErrorKind::badAnswer, false},
        {"never", ErpFault::neverAnswer(), ErpErrorKind::timeout, false},
        {"late", ErpFault::delayed(2s), ErpErrorKind::timeout, false},
    };
    for (const Case &c : cases) {
        // These faults have no times() limit, so each is removed before the next case is set up.
        erp.clearFaults();
        erp.addFault(QStringLiteral("categoryList"), c.fault);
        const auto outcome = categories();
        ASSERT_TRUE(outcome.error) << c.name;
        EXPECT_EQ(outcome.error->kind(), c.kind) << c.name;
        EXPECT_EQ(outcome.error->text().startsWith(QStringLiteral("Exception: ")), c.prefixed) << c.name;
        EXPECT_FALSE(outcome.error->text().isEmpty());
    }
    erp.clearFaults();
    // A field of the wrong kind keeps the reader's own text.
    erp.addFault(QStringLiteral("categoryList"), ErpFault::field(Json::array({Json{{"uuid", 1}}})));
    const auto wrong = categories();
    ASSERT_TRUE(wrong.error);
    // The error has to name the offending field, here a uuid given as the number 1 instead of
    // text.
    EXPECT_TRUE(wrong.error->text().contains(QStringLiteral("'uuid'"))) << wrong.error->text().toStdString();

    VelnorEndpoints endpoints;
    // Only the API base is unreachable, and a token is supplied up front, so the failure belongs
    // to the query and not to a login.
    endpoints.apiBase = QStringLiteral("http://127.0.0.1:%1/api/").arg(closedPort());
    APIVelnor refused(settings(erp.issueToken()), {}, endpoints);
    const auto outcome = attempt(refused.getCategorias());
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), ErpErrorKind::transport);
}
