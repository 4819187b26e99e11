// The REST transport: URL, headers, body, the positional result and every way it can fail.
#include "platform_fixture.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Drives APICorvane directly, without the service above it, so the tests see the raw ApiResult
// before any wrapper interprets it.
class TransportTest : public PlatformTest {
protected:
    // The token has an hour left, so requests go out without a login. The callback records each
    // token the client hands over for storing.
    void SetUp() override {
        PlatformTest::SetUp();
        client =
            std::make_unique<APICorvane>(config(tokenExpiringIn(3600)), [this](const QString &t) { saved.append(t); });
    }
    // Shorthand for a call with only a path, leaving body, login flag and method at their
    // defaults.
    ApiResult get(const QString &path) { return run(client->getResponseCorvane(path)); }

    std::unique_ptr<APICorvane> client;
    QStringList saved;
};

} // namespace

TEST_F(TransportTest, SendsMethodHeadersAndUtf8BodyToBasePlusPath) {
    const QString token = client->config().token;
    platform.server().on("PUT", "/Eco/Ruta",
                         [](const RecordedRequest &) { return LoopbackReply::json(Json::object()); });
    // The query is passed ready-made as part of the path, and the method is named explicitly
    // because this request is neither a plain GET nor a login.
    const ApiResult r =
        run(client->getResponseCorvane(QStringLiteral("Eco/Ruta?clave=A%2FB&x=1"),
                                       QStringLiteral(R"({"nombre":"Peñas"})"), false, QStringLiteral("PUT")));
    ASSERT_TRUE(r.status);
    const RecordedRequest sent = platform.requestsTo("PUT", "/Eco/Ruta").value(0);
    // The escape must survive as sent: decoding it to "A/B" or escaping it again to "A%252FB"
    // would ask for another key.
    EXPECT_EQ(sent.rawQuery, "clave=A%2FB&x=1");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(QString::fromUtf8(sent.body), QStringLiteral(R"({"nombre":"Peñas"})"));
    EXPECT_EQ(platform.loginCount(), 0);
}

// The number of members tells the two shapes apart: a success carries the base64 flag, MIME type
// and cauth after the first four, a refusal stops at four.
TEST_F(TransportTest, SuccessHasSevenMembersAndRefusalFour) {
    platform.server().on("GET", "/vacio", [](const RecordedRequest &) { return LoopbackReply::empty(204); });
    platform.server().on("GET", "/trescientos", [](const RecordedRequest &) {
        return LoopbackReply::json(Json::object(), 300).withHeader("cauth", "x1");
    });
    platform.server().on("GET", "/movido", [](const RecordedRequest &) {
        // Nothing is expected to answer at this target. Following the redirect would end in a host
        // failure, so the 301 seen below shows it was left alone.
        return LoopbackReply::redirect("http://127.0.0.1:1/otro", 301);
    });
    platform.server().on("GET", "/falla", [](const RecordedRequest &) {
        return LoopbackReply::text(R"({"MENSAJES":["mal"]})", 422, "application/json");
    });

    const ApiResult empty = get(QStringLiteral("vacio"));
    EXPECT_TRUE(empty.status);
    EXPECT_EQ(empty.text, QString());
    EXPECT_FALSE(empty.failedHost);
    EXPECT_EQ(empty.code, 204);
    EXPECT_EQ(empty.size(), 7);
    EXPECT_EQ(empty.isBase64, std::optional<bool>(false));
    // A missing content type is an empty string that is present, while a missing cauth header is
    // nullopt. Readers can tell the two apart.
    EXPECT_EQ(empty.mime, std::optional<QString>(QString()));
    EXPECT_EQ(empty.cauth, std::nullopt);

    const ApiResult three = get(QStringLiteral("trescientos"));
    // The success range includes 300 itself, and 301 below is already a refusal.
    EXPECT_TRUE(three.status);
    EXPECT_EQ(three.code, 300);
    EXPECT_EQ(three.mime, std::optional<QString>(QStringLiteral("application/json; charset=utf-8")));
    EXPECT_EQ(three.cauth, std::optional<QString>(QStringLiteral("x1")));

    const ApiResult moved = get(QStringLiteral("movido")); // not followed: counted here
    EXPECT_FALSE(moved.status);
    EXPECT_FALSE(moved.failedHost);
    EXPECT_EQ(moved.code, 301);
    EXPECT_EQ(moved.size(), 4);

    const ApiResult refused = get(QStringLiteral("falla"));
    EXPECT_FALSE(refused.status);
    EXPECT_EQ(refused.code, 422);
    EXPECT_EQ(refused.text, QStringLiteral(R"({"MENSAJES":["mal"]})"));
    // A refusal names its text "errors:", whereas a host failure names it "data:", as the time
    // limit test shows.
    EXPECT_EQ(refused.textName(), QStringLiteral("errors:"));
    EXPECT_EQ(refused.size(), 4);
}

// The text after unwrapping; a whole answer that is JSON also comes decoded (the value of that
// very text, for readers that would decode it again).
TEST_F(TransportTest, DataMemberIsUnwrapped) {
    // decoded says whether the result must also carry a parsed value beside its text.
    struct Case {
        QByteArray body;
        QString text;
        bool decoded;
    };
    // Only a "data" member at the top of an object is unwrapped, so one nested deeper or inside an
    // array is left alone. A string loses its quotes, null becomes the text "null", and numbers
    // keep their spelling: 2.0 does not turn into 2. Unwrapped texts come without a decoded value,
    // even when they are JSON themselves.
    const QList<Case> cases = {
        {R"({"data":{"id":1,"precio":2.0}})", QStringLiteral(R"({"id":1,"precio":2.0})"), false},
        {R"({"data":[1,2]})", QStringLiteral("[1,2]"), false},
        {R"({"data":"abc"})", QStringLiteral("abc"), false},
        {R"({"data":null})", QStringLiteral("null"), false},
        {R"({"otro":{"data":1}})", QStringLiteral(R"({"otro":{"data":1}})"), true},
        {R"([{"data":1}])", QStringLiteral(R"([{"data":1}])"), true},
        {R"({"id":7,"nombre":"Té","precio":1.50})", QStringLiteral(R"({"id":7,"nombre":"Té","precio":1.50})"), true},
        {"no es json", QStringLiteral("no es json"), false},
        // A number beyond the reals: not JSON that can be read, so the text stays as it came.
        {R"({"precio":1e400})", QStringLiteral(R"({"precio":1e400})"), false},
    };
    for (const Case &c : cases) {
        platform.server().on("GET", "/datos", [c](const RecordedRequest &) {
            return LoopbackReply::text(c.body, 200, "application/json");
        });
        const ApiResult r = get(QStringLiteral("datos"));
        EXPECT_TRUE(r.status) << c.body.constData();
        EXPECT_EQ(r.text, c.text) << c.body.constData();
        // Stops on a mismatch, since the comparison below only runs when a value is there and
        // would otherwise be skipped unnoticed.
        ASSERT_EQ(r.value != nullptr, c.decoded) << c.body.constData();
        if (r.value) {
            // The decoded value must equal a fresh parse of the text, so a reader may use either
            // one.
            EXPECT_EQ(*r.value, parseJson(r.text.toUtf8())) << c.body.constData();
        }
    }
}

// The transport judges by status alone: an HTML page with 200 counts as a success and only prints
// a line. The failure appears one level up, when getArticulo() tries to read the text as JSON.
TEST_F(TransportTest, HtmlPageWithStatus200IsASuccessWhoseReadingFailsLater) {
    platform.fail("GET", "Articulos", PlatformFault::text(200, "<html><body>Mantenimiento</body></html>", "text/html"));
    const ApiResult r = get(QStringLiteral("Articulos?clave=A"));
    EXPECT_TRUE(r.status);
    EXPECT_EQ(r.text, QStringLiteral("<html><body>Mantenimiento</body></html>"));
    EXPECT_EQ(printedStartingWith(QStringLiteral("Exception: HTML response or empty data")), 1);

    // The fault is set again for the second request, which goes through the typed call.
    platform.fail("GET", "Articulos", PlatformFault::text(200, "<html><body>Mantenimiento</body></html>", "text/html"));
    EXPECT_THROW(run(client->getArticulo(QStringLiteral("A"))), JsonReadError);
}

TEST_F(TransportTest, NoAnswerWithinTheLimitIsAHostFailure) {
    TimeLimits::setScaleForTests(0.002); // 120 s -> 240 ms
    platform.fail("GET", "Lento", PlatformFault::neverUnhandled());
    QElapsedTimer clock;
    clock.start();
    const ApiResult r = get(QStringLiteral("Lento"));
    // A generous bound for slow machines that is still far below the unscaled 120 seconds, so it
    // shows that the scaled limit was applied.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(r.status);
    EXPECT_TRUE(r.failedHost);
    // There was no answer to take a status from; 500 stands in for it, and failedHost is what
    // separates this from a real 500.
    EXPECT_EQ(r.code, 500);
    EXPECT_EQ(r.textName(), QStringLiteral("data:"));
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("Exception: Tiempo de espera agotado"))) << r.text.toStdString();
    EXPECT_EQ(printedStartingWith(QStringLiteral("Error in BaseRepo: Exception: Tiempo de espera agotado")), 1);
}

// The limit counts up to the headers; after them the body may take as long again between
// pieces, and a body that stalls for longer is aborted with its own error.
TEST_F(TransportTest, AnswerHeadersInTimeAndSlowBodyIsNotCutByTheLimit) {
    // The headers go out at once; the double then sends the body in three parts, half a limit
    // apart, so the whole body arrives well after the limit (counted from the request) has
    // passed, while no part waits as long as a limit. The parts follow the double's own event
    // (headers sent), on precise timers: the limit's own timer, started before the request,
    // always comes due first.
    TimeLimits::setScaleForTests(0.01); // 120 s -> 1.2 s, up to the headers
    // Taken through the same scaling as the client's limit, so the intervals below stay in
    // proportion if the factor changes.
    const std::chrono::milliseconds limit = TimeLimits::scaled(120s);
    LoopbackServer &server = platform.server();
    server.on("GET", "/cuerpo", [](const RecordedRequest &) {
        LoopbackReply r = LoopbackReply::json(Json::object({{"ok", true}}));
        // Sends the headers and keeps the body back until sendHeldBodies() releases it piece by
        // piece.
        r.holdBody = true;
        return r;
    });
    QTimer parts;
    parts.setTimerType(Qt::PreciseTimer);
    // With a limit of 1200 ms a part leaves every 600 ms: at about 600, 1200 and 1800 ms after the
    // headers. The whole takes longer than the limit, but no gap reaches it.
    parts.setInterval(limit / 2);
    int sent = 0;
    QObject::connect(&parts, &QTimer::timeout, &server, [&] {
        ++sent;
        // The body {"ok":true} has 11 bytes, so the parts are 4, 4 and, with -1 for all that is
        // left, 3.
        if (server.sendHeldBodies(sent < 3 ? 4 : -1) == 0)
            parts.stop();
    });
    // Connected before the request is made, because the signal comes while run() is still waiting
    // for the answer.
    QObject::connect(&server, &LoopbackServer::bodyHeld, &parts, qOverload<>(&QTimer::start));
    QElapsedTimer clock;
    clock.start();
    const ApiResult r = get(QStringLiteral("cuerpo"));
    EXPECT_TRUE(r.status) << r.text.toStdString();
    EXPECT_EQ(r.text, QStringLiteral(R"({"ok":true})"));
    EXPECT_EQ(sent, 3);
    // Proves the case was really exercised: a body that came within the limit would pass the
    // checks above without testing anything.
    EXPECT_GT(clock.elapsed(), limit.count()) << "the body came after the limit";
    // With no part sent at all, the body stalls for longer than the limit: aborted, its own error.
    parts.stop();
    // Without this the next held body would start the timer again and be delivered, so the stall
    // would not happen.
    QObject::disconnect(&server, &LoopbackServer::bodyHeld, &parts, nullptr);
    const ApiResult stalled = get(QStringLiteral("cuerpo"));
    EXPECT_FALSE(stalled.status);
    EXPECT_TRUE(stalled.failedHost);
    // The wording differs from "Tiempo de espera agotado", which is kept for headers that do not
    // come in time.
    EXPECT_TRUE(stalled.text.contains(QStringLiteral("dejó de llegar"))) << stalled.text.toStdString();
}

// Covers a host that refuses the connection and a base URL that is empty. Neither throws; both
// come back as host failures with code 500 and a text.
TEST_F(TransportTest, RefusedConnectionAndBadBaseAreHostFailures) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // Read while the probe still listens, since a closed server reports port 0.
    const quint16 closedPort = probe.serverPort();
    probe.close();

    // Keeps the token that is still valid, so the failure belongs to the request itself and not to
    // a login attempted before it.
    CorvaneApiConfig c = config(client->config().token);
    c.urlApi = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort);
    APICorvane refused(c, {});
    const ApiResult r = run(refused.getResponseCorvane(QStringLiteral("Articulos")));
    EXPECT_FALSE(r.status);
    EXPECT_TRUE(r.failedHost);
    EXPECT_EQ(r.code, 500);
    EXPECT_TRUE(r.text.contains(QStringLiteral("conexión rechazada"))) << r.text.toStdString();

    c.urlApi = QString();
    APICorvane noBase(c, {});
    const ApiResult r2 = run(noBase.getResponseCorvane(QStringLiteral("Articulos")));
    EXPECT_TRUE(r2.failedHost);
    EXPECT_EQ(r2.code, 500);
    EXPECT_FALSE(r2.text.isEmpty());
}

// A cauth header on the login answer makes the login fail, although on an ordinary answer it is
// simply passed on in the result. The raw call reports it as a host failure, and login() turns the
// same text and code into an APICorvaneException.
TEST_F(TransportTest, LoginWithCauthHeaderFailsAsHostFailureAndLoginException) {
    platform.setLoginCauth("reto-123");
    APICorvane fresh(config(), {});
    const ApiResult r = run(fresh.getResponseCorvane(
        QStringLiteral("Login/Login"), QStringLiteral(R"({"user":"u","clave":"c"})"), true, QStringLiteral("POST")));
    EXPECT_FALSE(r.status);
    EXPECT_TRUE(r.failedHost);
    EXPECT_EQ(r.code, 500);
    EXPECT_EQ(r.text, QStringLiteral("Exception: No se pudo autenticar"));

    try {
        run(fresh.login());
        // Without this a login that returned normally would skip the catch block and the test
        // would pass.
        FAIL() << "login sin excepción";
    } catch (const APICorvaneException &e) {
        EXPECT_EQ(e.metodo(), QStringLiteral("LOGIN"));
        EXPECT_EQ(e.errorCode(), 500);
        EXPECT_EQ(e.message(), QStringLiteral("Exception: No se pudo autenticar"));
    }
}

// Starts from an empty token and follows one successful login: what is sent, what is kept, and
// what must not show up on the console.
TEST_F(TransportTest, LoginRequestCarriesNoTokenAndNothingSecretIsPrinted) {
    APICorvane fresh(config(), [this](const QString &t) { saved.append(t); });
    const TokenCorvaneApi token = run(fresh.login());
    ASSERT_FALSE(token.token.isEmpty());
    // Comparing the whole list shows that the callback ran exactly once, with the token that was
    // returned.
    EXPECT_EQ(saved, QStringList{token.token});
    EXPECT_EQ(fresh.config().token, token.token);
    EXPECT_EQ(token.username, kUser);
    EXPECT_EQ(token.usuarioId, 7);
    EXPECT_EQ(token.empresaId, 3);
    EXPECT_EQ(token.sucursalId, 5);
    ASSERT_TRUE(token.fechaExpira.has_value());

    const RecordedRequest login = platform.requestsTo("POST", "/Login/Login").value(0);
    // The login is the request that obtains a token, so it goes out without one.
    EXPECT_FALSE(login.hasHeader("Authorization"));
    const Json body = login.json();
    // The config holds the password enciphered, but the platform expects it in the clear, so it is
    // deciphered just before sending. This is why the body must not be printed.
    EXPECT_EQ(body, Json::parse(toStd(QStringLiteral(R"({"user":"%1","clave":"%2"})").arg(kUser, kPassword))));

    for (const QString &line : printed) {
        EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
        EXPECT_FALSE(line.contains(token.token)) << line.toStdString();
    }
    // The request and response lines are left out altogether for a login, since its body holds the
    // password and its answer the token.
    EXPECT_EQ(printedStartingWith(QStringLiteral("body: ")), 0);
    EXPECT_EQ(printedStartingWith(QStringLiteral("response: ")), 0);
}
