// Bounds of the ERP transports: a sale post reaches the ERP at most once, deep answers are
// refused, plain http goes only to loopback, and a GraphQL query without token is not sent.
#include "erp_test_fixture.h"

#include "support/raw_http_server.h"

#include <QTcpServer>

using namespace corvane;
using namespace corvane::test;

namespace {

class VelnorBounds : public ErpTest {
protected:
    // A client whose API base is the raw server, with a valid stored token.
    std::unique_ptr<APIVelnor> rawClient() {
        VelnorEndpoints endpoints;
        endpoints.apiBase = raw.baseUrl();
        endpoints.loginBase = erp.loginBase();
        return std::make_unique<APIVelnor>(settings(erp.issueToken()), TokenSaver{}, endpoints);
    }

    RawHttpServer raw;
};

std::string deepAnswer() {
    return "{\"data\":" + std::string(3000, '[') + std::string(3000, ']') + "}";
}

} // namespace

// The ERP reads the whole sale post and drops the connection without answering: the post is
// not sent again, and the outcome is told apart from a refusal and from a post never sent.
TEST_F(VelnorBounds, ASalePostReachesTheErpOnceWhenTheConnectionDropsAfterIt) {
    raw.on("/sale/v1/sale", RawHttpServer::closeAtOnce());
    const auto api = rawClient();
    const VelnorRestResult r = run(api->getResponseVelnor(VelnorEndpoints::kSalePath, QStringLiteral("{\"a\":1}")));
    EXPECT_EQ(raw.countTo("/sale/v1/sale"), 1) << "the sale post was sent again";
    EXPECT_EQ(raw.connectionCount(), 1);
    EXPECT_FALSE(r.status);
    EXPECT_TRUE(r.failedHost);
    EXPECT_EQ(r.failureKind, ErpErrorKind::connectionLost);
    EXPECT_TRUE(r.data.contains(QStringLiteral("no se sabe si el servidor la procesó"))) << r.data.toStdString();

    // A post refused by the ERP and one that never left keep their own kinds.
    raw.on("/sale/v1/sale", RawHttpServer::answer(RawHttpServer::response(422, "{\"message\":\"no\"}")));
    const VelnorRestResult refused = run(api->getResponseVelnor(VelnorEndpoints::kSalePath, QStringLiteral("{}")));
    EXPECT_EQ(refused.failureKind, ErpErrorKind::none);
    EXPECT_EQ(refused.code, 422);
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    VelnorEndpoints closed;
    closed.apiBase = QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
    probe.close();
    APIVelnor nowhere(settings(erp.issueToken()), TokenSaver{}, closed);
    const VelnorRestResult notSent = run(nowhere.getResponseVelnor(VelnorEndpoints::kSalePath, QStringLiteral("{}")));
    EXPECT_EQ(notSent.failureKind, ErpErrorKind::transport);
}

TEST_F(VelnorBounds, AnswersNestedTooDeepFailTheCallWithoutCrashing) {
    raw.on("/sale/v1/sale",
           RawHttpServer::answer(RawHttpServer::response(200, QByteArray::fromStdString(deepAnswer()))));
    raw.on("/graph/v1/", RawHttpServer::answer(RawHttpServer::response(200, QByteArray::fromStdString(deepAnswer()))));
    const auto api = rawClient();
    const VelnorRestResult rest = run(api->getResponseVelnor(VelnorEndpoints::kSalePath, QStringLiteral("{}")));
    EXPECT_FALSE(rest.status);
    EXPECT_EQ(rest.failureKind, ErpErrorKind::badAnswer);
    EXPECT_TRUE(rest.data.contains(QStringLiteral("JSON demasiado anidado"))) << rest.data.toStdString();

    const auto graph = attempt(api->postGraph(api->graphUrl(), QStringLiteral("{ x }")));
    ASSERT_TRUE(graph.error);
    EXPECT_EQ(graph.error->kind(), ErpErrorKind::badAnswer);
    EXPECT_TRUE(graph.error->text().contains(QStringLiteral("JSON demasiado anidado")))
        << graph.error->text().toStdString();
}

TEST_F(VelnorBounds, PlainHttpToAnotherHostIsRefusedBeforeAnyRequest) {
    VelnorEndpoints remote;
    remote.apiBase = QStringLiteral("http://erp.example.com/api/");
    remote.loginBase = QStringLiteral("http://erp.example.com/login/v1/");
    APIVelnor api(settings(erp.issueToken()), TokenSaver{}, remote);
    const VelnorRestResult r = run(api.getResponseVelnor(VelnorEndpoints::kSalePath, QStringLiteral("{}")));
    EXPECT_TRUE(r.failedHost);
    EXPECT_EQ(r.failureKind, ErpErrorKind::transport);
    EXPECT_TRUE(r.data.contains(QStringLiteral("http:// sin cifrar solo se permite hacia este mismo equipo")))
        << r.data.toStdString();
    const VelnorLoginResult login = run(api.login(kEmail, APIVelnor::passwordHash(kPassword), 17));
    EXPECT_FALSE(login.ok());
}
