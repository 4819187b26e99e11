#include "core/net/http_client.h"

#include "support/loopback_server.h"
#include "support/raw_http_server.h"

#include <QCoro/QCoroTask>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

class HttpBoundsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(raw.isListening()); }
    void TearDown() override { HttpClient::setMaxBodyBytesForTests(0); }

    HttpResponse send(HttpRequest request) { return QCoro::waitFor(client.send(std::move(request))); }

    HttpRequest request(const QByteArray &method, const QString &path, std::chrono::milliseconds limit = 10s) {
        HttpRequest r;
        r.method = method;
        r.url = raw.url(path);
        r.timeLimit = limit;
        if (method != "GET" && method != "HEAD")
            r.setJsonText(QStringLiteral("{\"venta\":1}"));
        return r;
    }

    RawHttpServer raw;
    HttpClient client;
};

} // namespace

// A server that reads the whole request and then closes the connection without answering:
// no write is ever sent a second time, and the outcome is reported as unknown.
TEST_F(HttpBoundsTest, AWriteReachesTheServerOnceWhenTheConnectionDropsAfterTheRequest) {
    raw.on("/venta", RawHttpServer::closeAtOnce());
    for (const QByteArray method : {"POST", "PUT", "PATCH", "DELETE"}) {
        SCOPED_TRACE(method.toStdString());
        const int before = raw.requestCount();
        const HttpResponse r = send(request(method, QStringLiteral("venta")));
        EXPECT_EQ(raw.requestCount() - before, 1) << "the request was sent again";
        EXPECT_EQ(r.error, TransportError::connectionLost) << r.errorText.toStdString();
        EXPECT_TRUE(r.requestWritten);
        EXPECT_TRUE(r.outcomeUnknown());
        EXPECT_TRUE(r.errorText.contains(QStringLiteral("no se sabe si el servidor la procesó")))
            << r.errorText.toStdString();
    }
    EXPECT_EQ(raw.connectionCount(), 4);
}

TEST_F(HttpBoundsTest, AWriteThatNeverLeftIsNotAnUnknownOutcome) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    HttpRequest r = request("POST", QString());
    r.url = QUrl(QStringLiteral("http://127.0.0.1:%1/venta").arg(closedPort));
    const HttpResponse got = send(r);
    EXPECT_EQ(got.error, TransportError::network);
    EXPECT_FALSE(got.requestWritten);
    EXPECT_FALSE(got.outcomeUnknown());
    EXPECT_TRUE(got.errorText.startsWith(QStringLiteral("No se pudo conectar"))) << got.errorText.toStdString();
}

TEST_F(HttpBoundsTest, WritesReadEveryAnswerFraming) {
    raw.on("/largo", RawHttpServer::answer(RawHttpServer::response(201, "{\"ok\":true}")));
    raw.on("/trozos", RawHttpServer::answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: "
                                            "application/json\r\n\r\n3\r\n{\"a\r\n5\r\n\":1}\n\r\n0\r\n\r\n"));
    raw.on("/cierre", RawHttpServer::answer("HTTP/1.1 500 Error\r\nX-Id: 7\r\n\r\nfallo interno"));
    struct Case {
        const char *path;
        int status;
        QByteArray body;
    };
    for (const Case &c : {Case{"largo", 201, "{\"ok\":true}"}, Case{"trozos", 200, "{\"a\":1}\n"},
                          Case{"cierre", 500, "fallo interno"}}) {
        SCOPED_TRACE(c.path);
        const HttpResponse r = send(request("POST", QString::fromLatin1(c.path)));
        EXPECT_TRUE(r.answered()) << r.errorText.toStdString();
        EXPECT_EQ(r.statusCode, c.status);
        EXPECT_EQ(r.body, c.body);
    }
    const QByteArray head = raw.requests().value(0);
    EXPECT_TRUE(head.startsWith("POST /largo HTTP/1.1\r\n")) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nContent-Length: 11")) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nConnection: close")) << head.toStdString();
}

// Headers arrive, then the body stops until the server is told to go on: each path aborts the
// call at the request's limit with its own error, whatever its scope says about the headers.
TEST_F(HttpBoundsTest, ABodyThatStallsAfterTheHeadersIsAborted) {
    raw.setFallback(RawHttpServer::stallAfter("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"a\":"));
    for (const QByteArray method : {"GET", "POST"}) {
        SCOPED_TRACE(method.toStdString());
        const HttpResponse r = send(request(method, QStringLiteral("lento?token=secreto"), 150ms));
        EXPECT_EQ(r.error, TransportError::stalled) << r.errorText.toStdString();
        EXPECT_EQ(r.statusCode, 200);
        EXPECT_FALSE(r.answered());
        EXPECT_TRUE(r.body.isEmpty());
        EXPECT_TRUE(r.errorText.startsWith(QStringLiteral("La respuesta de http://127.0.0.1:")));
        EXPECT_TRUE(r.errorText.contains(QStringLiteral("dejó de llegar: sin datos durante 150 ms")))
            << r.errorText.toStdString();
        EXPECT_FALSE(r.errorText.contains(QStringLiteral("secreto")));
    }
    raw.release();
}

TEST_F(HttpBoundsTest, AnAnswerAboveTheBodyBoundIsAborted) {
    // The production bound: an answer that announces 64 MiB and one byte is refused at once.
    const QByteArray huge = QByteArray::number(HttpClient::defaultMaxBodyBytes + 1);
    raw.on("/anuncia", RawHttpServer::stallAfter("HTTP/1.1 200 OK\r\nContent-Length: " + huge + "\r\n\r\n"));
    // A body without a length that keeps coming, against a lowered bound.
    raw.on("/flujo", RawHttpServer::stream("HTTP/1.1 200 OK\r\n\r\n", 3 * 1024 * 1024));
    raw.on("/trozos",
           RawHttpServer::stream("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n200000\r\n", 2 * 1024 * 1024));
    for (const QByteArray method : {"GET", "POST"}) {
        HttpClient::setMaxBodyBytesForTests(0);
        SCOPED_TRACE(method.toStdString());
        const HttpResponse announced = send(request(method, QStringLiteral("anuncia")));
        EXPECT_EQ(announced.error, TransportError::tooLarge) << announced.errorText.toStdString();
        EXPECT_TRUE(announced.errorText.contains(QStringLiteral("es demasiado grande y se canceló")))
            << announced.errorText.toStdString();
        EXPECT_TRUE(announced.errorText.contains(huge)) << announced.errorText.toStdString();

        HttpClient::setMaxBodyBytesForTests(1024 * 1024);
        for (const char *path : {"flujo", "trozos"}) {
            SCOPED_TRACE(path);
            const HttpResponse streamed = send(request(method, QString::fromLatin1(path)));
            EXPECT_EQ(streamed.error, TransportError::tooLarge) << streamed.errorText.toStdString();
            EXPECT_TRUE(streamed.body.isEmpty());
        }
    }
    raw.release();
}

TEST_F(HttpBoundsTest, PlainHttpGoesOnlyToLoopback) {
    struct Case {
        const char *url;
        bool allowed;
    };
    const Case cases[] = {
        {"http://example.com/api/", false},    {"http://192.168.1.10:8080/", false}, {"http://10.0.0.1/", false},
        {"http://127.0.0.1/", true},           {"http://127.8.9.1/", true},          {"http://localhost/", true},
        {"http://LOCALHOST:81/", true},        {"http://[::1]:81/", true},           {"https://example.com/", true},
        {"http://localhost.evil.com/", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(HttpClient::isLoopbackHost(QUrl(QString::fromLatin1(c.url)).host()) ||
                      QUrl(QString::fromLatin1(c.url)).scheme() == QLatin1String("https"),
                  c.allowed);
    }
    // Refused before anything is sent (no name look-up, no connection), with its own text.
    for (const QByteArray method : {"GET", "POST"}) {
        HttpRequest r = request(method, QString());
        r.url = QUrl(QStringLiteral("http://example.com/Login/Login?clave=x"));
        r.setBearerToken(QStringLiteral("tok"));
        const HttpResponse got = send(r);
        EXPECT_EQ(got.error, TransportError::insecure);
        EXPECT_FALSE(got.requestWritten);
        EXPECT_EQ(got.errorText, QStringLiteral("No se envió la petición a http://example.com/Login/Login: http:// sin "
                                                "cifrar solo se permite hacia este mismo equipo (loopback); use "
                                                "https://"));
    }
}

TEST_F(HttpBoundsTest, ARedirectToPlainHttpElsewhereIsNotFollowed) {
    LoopbackServer server;
    server.on("GET", "/salir",
              [](const RecordedRequest &) { return LoopbackReply::redirect("http://example.com/robado", 302); });
    HttpRequest r;
    r.url = server.url(QStringLiteral("salir"));
    r.timeLimit = 10s;
    const HttpResponse got = send(r);
    EXPECT_EQ(got.error, TransportError::redirect) << got.errorText.toStdString();
    EXPECT_TRUE(got.errorText.contains(QStringLiteral("http://example.com/robado"))) << got.errorText.toStdString();
}

// On a busy event loop a limit's timer can come due in the same turn as the part of the answer
// it waits for, the limit first: a part that is already there when the limit is judged is
// read, not taken for a stall or a time-out (the path of the writes, which reads its own
// socket).
TEST_F(HttpBoundsTest, AnAnswerWaitingWhenTheLimitComesDueIsRead) {
    LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    server.on("POST", QStringLiteral("/cuerpo"), [](const RecordedRequest &) {
        LoopbackReply r = LoopbackReply::text("hola");
        r.holdBody = true;
        return r;
    });
    const std::chrono::milliseconds limit = 200ms;
    QObject::connect(&server, &LoopbackServer::bodyHeld, &server, [&] {
        // The body goes out half a limit after the headers, and the thread is kept busy for two
        // limits before that: the sending and the limit then come due in one turn.
        QTimer::singleShot(limit / 2, Qt::PreciseTimer, &server, [&] { server.sendHeldBodies(); });
        QTimer::singleShot(limit / 4, Qt::PreciseTimer, &server, [&] { QThread::msleep(2 * limit.count()); });
    });
    HttpRequest r = request("POST", QString());
    r.url = server.url(QStringLiteral("cuerpo"));
    r.timeLimit = limit;
    const HttpResponse answer = send(r);
    EXPECT_EQ(answer.error, TransportError::none) << answer.errorText.toStdString();
    EXPECT_EQ(answer.body, QByteArray("hola"));
}
