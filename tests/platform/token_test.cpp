// The token rule: when the stored token is sent and when it is renewed, and how it is stored.
#include "platform_fixture.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// These tests mostly build their own client or service, because the token it starts with is what
// varies.
class TokenTest : public PlatformTest {
protected:
    // Gives the Authorization header of the first tax type request. With no such request, value(0)
    // yields a default one instead of reading out of range, so the comparison in the test fails
    // cleanly.
    QByteArray sentBearer() const {
        const RecordedRequest r = platform.requestsTo("GET", "/TiposImpuestos/GetList").value(0);
        return r.header("Authorization");
    }
};

} // namespace

// Cases sit one second either side of the 30 second margin: 29 renews and 31 does not. A token
// that expired 5 seconds ago renews as well, and none of the four prints the error line.
TEST_F(TokenTest, RenewedWhenItExpiresWithin30SecondsOnly) {
    struct Case {
        qint64 secondsLeft;
        bool renewed;
    };
    for (const Case c : {Case{29, true}, Case{31, false}, Case{-5, true}, Case{3600, false}}) {
        // Requests add up on the double, so each case starts from zero to make the login count its
        // own.
        platform.clearRequests();
        const QString stored = tokenExpiringIn(c.secondsLeft);
        // The second argument is the callback that receives a new token. It is left empty here, so
        // the renewed token is visible in the return value and in the client's config.
        APICorvane client(config(stored), {});
        const QString sent = run(client.validarToken());
        EXPECT_EQ(platform.loginCount(), c.renewed ? 1 : 0) << c.secondsLeft;
        EXPECT_EQ(sent == stored, !c.renewed) << c.secondsLeft;
        EXPECT_EQ(client.config().token, sent);
        EXPECT_EQ(printedStartingWith(QStringLiteral("❌ Error validando token: ")), 0);
    }
}

// Checks the order on the wire: the login goes first, and the request after it already carries the
// new token, not the one that was about to expire.
TEST_F(TokenTest, RenewalHappensBeforeTheRequestItGuards) {
    platform.addTipoImpuesto(Json::object({{"id", 1}, {"clave", "002"}}));
    APICorvane client(config(tokenExpiringIn(29)), {});
    run(client.getTipoImpuesto());
    const QList<RecordedRequest> all = platform.requests();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0).path, QStringLiteral("/Login/Login"));
    EXPECT_EQ(all.at(1).header("Authorization"), "Bearer " + client.config().token.toUtf8());
}

// The first text has no dots and the second has the three parts of a JWT, but no expiry can be
// read from either. Both lead to one error line and a single login.
TEST_F(TokenTest, UnreadableTokenPrintsOneLineAndLogsIn) {
    for (const QString &stored : {QStringLiteral("no-es-un-jwt"), QStringLiteral("a.eyJzdWIiOiJ4In0.b")}) {
        printed.clear();
        platform.clearRequests();
        APICorvane client(config(stored), {});
        const QString sent = run(client.validarToken());
        EXPECT_NE(sent, stored);
        EXPECT_EQ(platform.loginCount(), 1);
        EXPECT_EQ(printedStartingWith(QStringLiteral("❌ Error validando token: ")), 1) << stored.toStdString();
    }
}

// No token is a normal starting state, so it leads to a login without being reported as a
// validation error.
TEST_F(TokenTest, EmptyTokenLogsInWithoutTheErrorLine) {
    APICorvane client(config(), {});
    const QString sent = run(client.validarToken());
    EXPECT_FALSE(sent.isEmpty());
    EXPECT_EQ(platform.loginCount(), 1);
    EXPECT_EQ(printedStartingWith(QStringLiteral("❌ Error validando token: ")), 0);
}

TEST_F(TokenTest, FailedLoginBecomesHostFailureOfTheCall) {
    // Expired token: a login that fails, the error line, then a second login that fails too.
    platform.failAlways("POST", "Login/Login", PlatformFault::status(401, Json::parse(R"({"MENSAJES":["No"]})")));
    APICorvane client(config(tokenExpiringIn(-60)), {});
    // The failed login does not throw out of this call; it comes back as a result with failedHost
    // set and the exception's text.
    const ApiResult r = run(client.getResponseCorvane(QStringLiteral("TiposImpuestos/GetList")));
    EXPECT_FALSE(r.status);
    EXPECT_TRUE(r.failedHost);
    // The result's own code is 500 although the login was refused with 401. The 401 survives only
    // inside the text.
    EXPECT_EQ(r.code, 500);
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("APICorvaneException(metodo: LOGIN, message: No, errorCode: 401")))
        << r.text.toStdString();
    EXPECT_EQ(platform.loginCount(), 2);
    EXPECT_EQ(printedStartingWith(QStringLiteral("❌ Error validando token: APICorvaneException(metodo: LOGIN")), 1);
    // The guarded request is never sent when no token could be obtained.
    EXPECT_EQ(platform.countOf("GET", "/TiposImpuestos/GetList"), 0);

    // Unreadable token: the error line, then one login whose failure goes to the caller.
    platform.clearRequests();
    APICorvane unreadable(config(QStringLiteral("basura")), {});
    EXPECT_TRUE(run(unreadable.getResponseCorvane(QStringLiteral("TiposImpuestos/GetList"))).failedHost);
    EXPECT_EQ(platform.loginCount(), 1);

    // Empty token: the login failure goes to the caller at once, without a second attempt.
    platform.clearRequests();
    APICorvane empty(config(), {});
    const ApiResult r2 = run(empty.getResponseCorvane(QStringLiteral("TiposImpuestos/GetList")));
    EXPECT_TRUE(r2.failedHost);
    EXPECT_EQ(platform.loginCount(), 1);
}

// The login has to decipher the stored password first. When that fails it stops before any request
// is sent and leaves a diagnostic entry.
TEST_F(TokenTest, StoredPasswordThatDoesNotDecipherFailsTheLogin) {
    CorvaneApiConfig c = config();
    c.password = QStringLiteral("guardada-en-claro");
    APICorvane client(c, {});
    EXPECT_ANY_THROW(run(client.login()));
    EXPECT_EQ(platform.loginCount(), 0);
    ASSERT_FALSE(diagnostics.isEmpty());
    EXPECT_EQ(diagnostics.last().name, QStringLiteral("Error inesperado"));
    EXPECT_EQ(diagnostics.last().severity, 1000);
}

// Follows a token through its whole path: login, client config, enciphered preference, then reuse
// by a service that knows only the preferences.
TEST_F(TokenTest, ServiceStoresTheRenewedTokenEncipheredAndTheNextServiceReusesIt) {
    platform.addTipoImpuesto(Json::object({{"id", 1}, {"clave", "002"}}));
    // Without a stored token the first call is forced to log in.
    Preferences::setToken(QString());
    QString firstToken;
    {
        // The block ends this service before the next one is built, so the token can only be
        // handed over through the preferences.
        CorvaneApiService service;
        run(service.getTipoImpuesto());
        EXPECT_EQ(platform.loginCount(), 1);
        firstToken = service.client()->config().token;
    }
    const QString stored = Preferences::token();
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_NE(stored, firstToken);                            // not in the clear
    EXPECT_EQ(OpenEncrypter().decripter(stored), firstToken); // enciphered with the stored-secret cipher
    EXPECT_EQ(SessionToken::read(), firstToken);

    // Drops the first service's requests, so the login count restarts and sentBearer() reads the
    // second service's request.
    platform.clearRequests();
    CorvaneApiService next;
    run(next.getTipoImpuesto());
    EXPECT_EQ(platform.loginCount(), 0);
    EXPECT_EQ(sentBearer(), "Bearer " + firstToken.toUtf8());
}

// A stored token that is not enciphered is still usable: it is sent exactly as it stands and
// causes no login.
TEST_F(TokenTest, TokenStoredInTheClearIsSentUnchanged) {
    platform.addTipoImpuesto(Json::object({{"id", 1}, {"clave", "002"}}));
    const QString clear = tokenExpiringIn(3600);
    Preferences::setToken(clear);
    CorvaneApiService service;
    run(service.getTipoImpuesto());
    EXPECT_EQ(platform.loginCount(), 0);
    EXPECT_EQ(sentBearer(), "Bearer " + clear.toUtf8());
}
