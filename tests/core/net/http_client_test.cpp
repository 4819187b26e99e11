/*
 * Sends real requests through HttpClient to servers on the local machine and checks what comes
 * back. The fixture pairs one client with one loopback server: a test registers handlers on the
 * server, sends a request, then looks at the HttpResponse and, where it matters, at the requests
 * the server recorded. An HTTP status such as 404 or 500 counts as an answer, while time-outs,
 * refused connections and bad addresses come back as a transport error with Spanish text. The URL
 * helpers are tested on their own, without a server.
 */
#include "core/async/time_limits.h"
#include "core/net/http_client.h"

#include "support/loopback_server.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    // Without a listening server the tests would fail later with misleading network errors, so the
    // fixture stops here.
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    // waitFor runs an event loop until the coroutine ends, which lets a test read as plain
    // sequential steps while sockets and timers keep working.
    HttpResponse send(HttpRequest request) { return QCoro::waitFor(client.send(std::move(request))); }

    // Leaves the method at its default, which the GET handlers below match. The 10 s limit keeps a
    // hung request from blocking the run; tests about time replace it.
    HttpRequest get(const QString &path) {
        HttpRequest r;
        r.url = server.url(path);
        r.timeLimit = 10s;
        return r;
    }

    LoopbackServer server;
    HttpClient client;
};

} // namespace

TEST_F(HttpClientTest, AnswersOfAnyStatusComeBackWithHeadersAndBody) {
    // The mixed case in the content type and the header name set here are checked below:
    // contentType() lowers "Text/Plain" to "text/plain", and header("CAUTH") finds "cauth".
    server.on("GET", "/ok", [](const RecordedRequest &) {
        return LoopbackReply::text("hola ñ", 200, "Text/Plain").withHeader("cauth", "abc");
    });
    server.on("GET", "/missing", [](const RecordedRequest &) { return LoopbackReply::text("no está", 404); });
    server.on("GET", "/empty", [](const RecordedRequest &) { return LoopbackReply::empty(204); });
    server.on("GET", "/boom", [](const RecordedRequest &) { return LoopbackReply::text("fallo", 500); });

    const HttpResponse ok = send(get("ok"));
    EXPECT_TRUE(ok.answered());
    EXPECT_TRUE(ok.isSuccessStatus());
    EXPECT_EQ(ok.statusCode, 200);
    EXPECT_EQ(ok.text(), QStringLiteral("hola ñ"));
    EXPECT_EQ(ok.header("CAUTH"), "abc");
    EXPECT_EQ(ok.contentType(), "text/plain");

    const HttpResponse missing = send(get("missing"));
    EXPECT_TRUE(missing.answered());
    EXPECT_FALSE(missing.isSuccessStatus());
    EXPECT_EQ(missing.statusCode, 404);
    EXPECT_EQ(missing.text(), QStringLiteral("no está"));

    const HttpResponse empty = send(get("empty"));
    EXPECT_EQ(empty.statusCode, 204);
    // A 204 carries no body and no content type, and both read as empty values rather than as
    // errors.
    EXPECT_TRUE(empty.body.isEmpty());
    EXPECT_EQ(empty.contentType(), "");

    const HttpResponse boom = send(get("boom"));
    // A 500 is a complete answer: the transport error stays none and the body remains readable.
    EXPECT_EQ(boom.error, TransportError::none);
    EXPECT_EQ(boom.statusCode, 500);
    EXPECT_EQ(boom.text(), "fallo");
}

TEST_F(HttpClientTest, TimeLimitAbortsARequestThatGetsNoAnswer) {
    server.on("GET", "/hang", [](const RecordedRequest &) { return LoopbackReply::noAnswer(); });
    // The query holds a secret so that the error text can be checked for leaving it out.
    HttpRequest r = get("hang?token=secreto");
    r.timeLimit = 200ms;
    QElapsedTimer clock;
    clock.start();
    const HttpResponse response = send(r);
    // A generous ceiling for slow machines; it just shows that the 200 ms limit ended the wait.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(response.error, TransportError::timeout);
    EXPECT_FALSE(response.answered());
    // No status line came, so the status keeps its zero value.
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_TRUE(response.errorText.startsWith("Tiempo de espera agotado (200 ms)")) << response.errorText.toStdString();
    EXPECT_FALSE(response.errorText.contains("secreto"));
    // A count of one shows that the timed-out request was not repeated.
    EXPECT_EQ(server.countOf("GET", "/hang"), 1);

    // The client stays usable after an abort.
    server.on("GET", "/after", [](const RecordedRequest &) { return LoopbackReply::text("ok"); });
    EXPECT_EQ(send(get("after")).text(), "ok");
}

TEST_F(HttpClientTest, TimeLimitsAreScaledForTests) {
    server.on("GET", "/slow", [](const RecordedRequest &) { return LoopbackReply::text("tarde").after(2s); });
    // With this factor 120 s becomes 120 ms, well below the 2 s the server waits, so the
    // production limit is exercised in a short time.
    TimeLimits::setScaleForTests(0.001);
    HttpRequest r = get("slow");
    r.timeLimit = 120s; // the production value, 120 ms here
    const HttpResponse response = send(r);
    // The scale is static and outlives this test. It is put back right after the send, before the
    // checks, so that later tests get their real limits.
    TimeLimits::setScaleForTests(1.0);
    EXPECT_EQ(response.error, TransportError::timeout);
    EXPECT_TRUE(response.errorText.contains("120 ms")) << response.errorText.toStdString();
}

// A limit up to the headers lets a body that comes within the limit after them finish; a
// body that stalls for longer than the limit once the headers are in is aborted (its own
// error), and a limit over the whole answer cuts a body that comes too late.
TEST_F(HttpClientTest, LimitUntilHeadersLetsASlowBodyFinish) {
    server.on("GET", "/slow-body", [](const RecordedRequest &) {
        LoopbackReply reply = LoopbackReply::text("cuerpo lento");
        reply.bodyDelay = 600ms;
        return reply;
    });
    // The scope is left at its default, which covers the wait for the headers. The body comes 600
    // ms after them, inside the 5 s limit.
    HttpRequest headersOnly = get("slow-body");
    headersOnly.timeLimit = 5s;
    const HttpResponse full = send(headersOnly);
    EXPECT_EQ(full.error, TransportError::none) << full.errorText.toStdString();
    EXPECT_EQ(full.text(), "cuerpo lento");

    // Same request with 300 ms: the headers arrive in time, then the body is silent for longer
    // than the limit. The status is already known, so it is reported along with the stall.
    HttpRequest stalled = headersOnly;
    stalled.timeLimit = 300ms;
    const HttpResponse cutAfterHeaders = send(stalled);
    EXPECT_EQ(cutAfterHeaders.error, TransportError::stalled) << cutAfterHeaders.errorText.toStdString();
    EXPECT_EQ(cutAfterHeaders.statusCode, 200);

    // Counting the whole answer against the same 300 ms gives timeout instead of stalled, though
    // the server behaves the same.
    HttpRequest whole = stalled;
    whole.timeLimitScope = TimeLimitScope::untilFinished;
    const HttpResponse cut = send(whole);
    EXPECT_EQ(cut.error, TransportError::timeout);
}

TEST_F(HttpClientTest, RedirectsAreFollowedOrReturnedForCounting) {
    server.on("GET", "/old", [](const RecordedRequest &) { return LoopbackReply::redirect("/new", 301); });
    server.on("GET", "/new", [](const RecordedRequest &) { return LoopbackReply::text("nuevo"); });

    const HttpResponse followed = send(get("old"));
    EXPECT_EQ(followed.statusCode, 200);
    EXPECT_EQ(followed.text(), "nuevo");
    EXPECT_EQ(followed.redirectCount, 1);
    EXPECT_EQ(server.countOf("GET", "/new"), 1);

    // With following turned off the 301 itself is the answer, Location is handed over as sent and
    // the caller can count the hops. The count for /new stays at the 1 left by the first request.
    HttpRequest manual = get("old");
    manual.followRedirects = false;
    const HttpResponse kept = send(manual);
    EXPECT_TRUE(kept.answered());
    EXPECT_EQ(kept.statusCode, 301);
    EXPECT_FALSE(kept.isSuccessStatus());
    EXPECT_EQ(kept.header("Location"), "/new");
    EXPECT_EQ(kept.redirectCount, 0);
    EXPECT_EQ(server.countOf("GET", "/new"), 1) << "the redirect was not followed";
}

TEST_F(HttpClientTest, QueryValuesArriveExactlyAsGiven) {
    server.on("GET", "/buscar", [](const RecordedRequest &) { return LoopbackReply::text("ok"); });
    // Each character here can break a query if it is left bare: + may be read as a space, & and =
    // split pairs, # starts a fragment, and the literal %20 would decode to a space.
    const QString tricky = QStringLiteral("a+b&c=d é/?#%20 ñ");
    HttpRequest r = get(QString());
    r.url = withQuery(joinUrl(server.baseUrl(), QStringLiteral("buscar")),
                      {{QStringLiteral("clave"), tricky}, {QStringLiteral("x y"), QStringLiteral("1")}});
    ASSERT_TRUE(r.url.isValid());
    ASSERT_EQ(send(r).statusCode, 200);
    const RecordedRequest got = server.requestsTo("GET", "/buscar").value(0);
    EXPECT_EQ(got.query.queryItemValue(QStringLiteral("clave"), QUrl::FullyDecoded), tricky);
    EXPECT_EQ(got.query.queryItemValue(QStringLiteral("x y"), QUrl::FullyDecoded), QStringLiteral("1"));
    // Exactly two items means that the & and = inside the value did not create further pairs.
    EXPECT_EQ(got.query.queryItems().size(), 2);
    // Decoding alone could hide a bare + or =, so the raw query is checked for the escaped forms
    // as well.
    EXPECT_TRUE(got.rawQuery.contains("%2B")) << got.rawQuery.toStdString();
    EXPECT_TRUE(got.rawQuery.contains("%26")) << got.rawQuery.toStdString();
    EXPECT_TRUE(got.rawQuery.contains("%3D")) << got.rawQuery.toStdString();
}

TEST(HttpUrl, JoinKeepsTheTextAsWritten) {
    // The base and the rest are joined as plain text. No slash is added, so "v1" and "x" give
    // "v1x", and a query in the second part survives; a base address therefore needs its own final
    // slash.
    EXPECT_EQ(joinUrl("https://api.example.com/v1/", "Articulo/Get?id=5").toString(),
              "https://api.example.com/v1/Articulo/Get?id=5");
    EXPECT_EQ(joinUrl("https://api.example.com/v1", "x").toString(), "https://api.example.com/v1x");
    // An empty base, a scheme other than http or https, and a missing scheme each give an invalid
    // URL, which send() later reports as invalidUrl.
    EXPECT_FALSE(joinUrl("", "Articulo").isValid());
    EXPECT_FALSE(joinUrl("ftp://example.com/", "a").isValid());
    EXPECT_FALSE(joinUrl("api.example.com/", "a").isValid());
    // The existing a=1 is kept, the new pair is appended, and the space is written as %20 rather
    // than +.
    EXPECT_EQ(withQuery(QUrl("http://h/p?a=1"), {{"b", "2 3"}}).toString(QUrl::FullyEncoded), "http://h/p?a=1&b=2%203");
}

TEST_F(HttpClientTest, JsonBodyTravelsWithKeyOrderAndHeaders) {
    server.on("POST", "/eco", [](const RecordedRequest &request) {
        return LoopbackReply::text(request.body, 201, "application/json");
    });
    // The keys are deliberately out of alphabetical order and 2.0 is a whole-valued decimal: the
    // order must survive and 2.0 must not turn into 2.
    Json body = Json::object();
    body["zeta"] = 1;
    body["alfa"] = 2.0;
    body["medio"] = Json::array({"ñ", nullptr, true});
    HttpRequest r = get("eco");
    r.method = "POST";
    r.setBearerToken("tok-123");
    r.setJsonBody(body);
    const HttpResponse response = send(r);
    ASSERT_EQ(response.statusCode, 201);
    EXPECT_EQ(dumpJson(parseJson(response.body)), R"({"zeta":1,"alfa":2.0,"medio":["ñ",null,true]})");

    const RecordedRequest got = server.requestsTo("POST", "/eco").value(0);
    // Compares the bytes on the wire with the serialised body, so a change of order or number
    // format on the way out would show.
    EXPECT_EQ(got.body, dumpJsonBytes(body));
    EXPECT_EQ(got.header("Content-Type"), "application/json");
    EXPECT_EQ(got.header("Authorization"), "Bearer tok-123");
    EXPECT_FALSE(got.hasHeader("Cookie"));
}

TEST_F(HttpClientTest, MethodsAndBodiesOfPutAndDelete) {
    for (const QByteArray method : {"PUT", "DELETE", "GET"}) {
        // The handler echoes the method it received, which proves the verb in the request line.
        // The path is the same for the three methods, so the server must also tell them apart by
        // verb.
        server.on(method, "/m", [](const RecordedRequest &request) { return LoopbackReply::text(request.method); });
        HttpRequest r = get("m");
        r.method = method;
        if (method != "GET")
            r.setJsonText(QStringLiteral("{\"id\":7}"));
        const HttpResponse response = send(r);
        EXPECT_EQ(response.text().toLatin1(), method);
        if (method != "GET") {
            EXPECT_EQ(server.requestsTo(method, "/m").value(0).body, "{\"id\":7}");
        }
    }
}

TEST_F(HttpClientTest, TransportFailuresAreClassifiedInSpanish) {
    // Port 0 asks the system for a free port. Closing the probe leaves nobody listening on it, so
    // the connection is refused without relying on a fixed port number.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();

    HttpRequest refused;
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x?password=p").arg(closedPort));
    refused.timeLimit = 10s;
    const HttpResponse r1 = send(refused);
    EXPECT_EQ(r1.error, TransportError::network);
    EXPECT_FALSE(r1.answered());
    EXPECT_TRUE(r1.errorText.startsWith("No se pudo conectar")) << r1.errorText.toStdString();
    EXPECT_FALSE(r1.errorText.contains("password=p"));
    // notSent separates failures where repeating is harmless from those where the server may
    // already have acted.
    EXPECT_TRUE(r1.notSent) << "no connection: the request never left";

    HttpRequest invalid;
    // Joining with an empty base gives an invalid URL, so the request fails before a connection is
    // tried.
    invalid.url = joinUrl("", "Login/Login");
    const HttpResponse r2 = send(invalid);
    EXPECT_EQ(r2.error, TransportError::invalidUrl);
    EXPECT_TRUE(r2.errorText.startsWith("La dirección no es válida"));
    EXPECT_TRUE(r2.notSent);

    // A server that reads the request and closes without answering: it may have acted on it.
    QTcpServer closer;
    ASSERT_TRUE(closer.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&closer, &QTcpServer::newConnection, &closer, [&closer] {
        while (QTcpSocket *socket = closer.nextPendingConnection()) {
            // Closing waits for readyRead so that request data has reached the server first. The
            // socket is released with deleteLater because this code runs inside one of its own
            // signals.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->close();
                socket->deleteLater();
            });
        }
    });
    HttpRequest lost;
    lost.method = "POST";
    lost.url = QUrl(QStringLiteral("http://127.0.0.1:%1/sale").arg(closer.serverPort()));
    lost.setJsonText(QStringLiteral("{\"id\":1}"));
    lost.timeLimit = 10s;
    const HttpResponse r3 = send(lost);
    EXPECT_FALSE(r3.answered());
    // The connection was lost after sending, so the request must not be marked as unsent: a caller
    // that repeated the POST could create the sale twice.
    EXPECT_FALSE(r3.notSent) << r3.errorText.toStdString();
}
