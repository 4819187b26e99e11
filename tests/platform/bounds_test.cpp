// Bounds of the platform transport: a write reaches the platform at most once, deep answers
// are refused, plain http goes only to loopback, and HTML is told by type or first character.
#include "platform_fixture.h"

#include "support/raw_http_server.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Checks the client at its transport edge by comparing the ApiResult of a call with what a local
// server really received. A test scripts the server's answer, builds a client with clientOf for
// that address, drives the coroutine to its end with run, then reads status, failedHost, code and
// text. The raw server gives answers the platform double is not asked for here, such as a dropped
// connection; the double serves the JSON case. Failures of the host come back as values in
// ApiResult, not as exceptions.
class PlatformBounds : public PlatformTest {
protected:
    std::unique_ptr<APICorvane> clientOf(const QString &urlApi) {
        // A token with an hour left keeps the login out of the way, so the first request the
        // server counts is the one under test.
        CorvaneApiConfig c = config(tokenExpiringIn(3600));
        c.urlApi = urlApi;
        return std::make_unique<APICorvane>(c, [](const QString &) {});
    }

    RawHttpServer raw;
};

} // namespace

// The platform reads the whole write and drops the connection without answering: the write
// is not sent again.
TEST_F(PlatformBounds, AWriteReachesThePlatformOnceWhenTheConnectionDropsAfterIt) {
    raw.setFallback(RawHttpServer::closeAtOnce());
    const auto client = clientOf(raw.baseUrl());
    for (const QString &method : {QStringLiteral("POST"), QStringLiteral("PUT"), QStringLiteral("DELETE")}) {
        SCOPED_TRACE(method.toStdString());
        // The server lives through the three methods and its count keeps growing, so each round
        // measures a difference: for PUT the count goes from 1 to 2, and 2 - 1 is the single
        // request expected.
        const int before = raw.requestCount();
        const ApiResult r = run(client->getResponseCorvane(QStringLiteral("DocumentoFoliosOrigen"),
                                                           QStringLiteral("{\"folio\":\"F-1\"}"), false, method));
        EXPECT_EQ(raw.requestCount() - before, 1) << "the write was sent again";
        EXPECT_FALSE(r.status);
        EXPECT_TRUE(r.failedHost);
        // The text must leave the outcome open, because the server may have carried out the write
        // before the connection dropped. A caller cannot take this failure as proof that nothing
        // was stored.
        EXPECT_TRUE(r.text.contains(QStringLiteral("no se sabe si el servidor la procesó"))) << r.text.toStdString();
    }
}

TEST_F(PlatformBounds, AnAnswerNestedTooDeepIsAClearFailure) {
    // The body is well-formed JSON: 3000 arrays inside one object make 3001 levels against the
    // limit of 256, so depth is the sole ground for refusing it.
    const QByteArray deep = "{\"data\":" + QByteArray(3000, '[') + QByteArray(3000, ']') + "}";
    raw.setFallback(RawHttpServer::answer(RawHttpServer::response(200, deep)));
    const auto client = clientOf(raw.baseUrl());
    const ApiResult r = run(client->getResponseCorvane(QStringLiteral("Articulos?clave=A")));
    EXPECT_FALSE(r.status);
    EXPECT_TRUE(r.failedHost);
    // The server answered 200; the 500 is the client's own code for an answer it could not accept.
    EXPECT_EQ(r.code, 500);
    EXPECT_TRUE(r.text.contains(QStringLiteral("JSON demasiado anidado (más de 256 niveles)"))) << r.text.toStdString();
}

TEST_F(PlatformBounds, PlainHttpToAnotherHostIsRefusedBeforeAnyRequest) {
    CorvaneApiConfig c = config(); // no token: the login would be the first request
    c.urlApi = QStringLiteral("http://plataforma.example.com/api/");
    APICorvane client(c, [](const QString &) {});
    const ApiResult r = run(client.getResponseCorvane(QStringLiteral("Articulos")));
    EXPECT_FALSE(r.status);
    EXPECT_TRUE(r.failedHost);
    // The text is what tells this refusal from a dropped connection, which sets the same two
    // flags.
    EXPECT_TRUE(r.text.contains(QStringLiteral("http:// sin cifrar solo se permite hacia este mismo equipo")))
        << r.text.toStdString();
    EXPECT_TRUE(platform.server().requests().isEmpty());
}

TEST_F(PlatformBounds, HtmlIsToldByContentTypeOrFirstCharacterNeverByASubstring) {
    struct Case {
        const char *name;
        QString text;
        QString type;
        bool html;
    };
    // The type is matched without letter case and with its parameters ignored, so "text/html;
    // charset=utf-8" counts even when the text is the bare word "Mantenimiento". With no type,
    // leading blanks are skipped and the first character decides: "\n  <!DOCTYPE" is a page, while
    // text that opens with "{" is not, whatever its strings hold.
    const Case cases[] = {
        {"json mentioning html", QStringLiteral(R"({"descripcion":"ver <html> y </html>"})"), "application/json",
         false},
        {"json without type", QStringLiteral(R"({"nota":"<!DOCTYPE html>"})"), QString(), false},
        {"page by type", QStringLiteral("Mantenimiento"), QStringLiteral("text/html; charset=utf-8"), true},
        {"page by first character", QStringLiteral("\n  <!DOCTYPE html><html></html>"), QString(), true},
        {"xhtml", QStringLiteral("x"), QStringLiteral("Application/XHTML+xml"), true},
        {"empty", QString(), QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(APICorvane::withHTMLResponse(c.text, c.type), c.html);
    }
    // A JSON answer whose text holds "<html" is unwrapped like any other.
    platform.server().on("GET", "/texto", [](const RecordedRequest &) {
        return LoopbackReply::text(R"({"data":{"html":"<html>hola</html>"}})", 200, "application/json");
    });
    const auto client = clientOf(platform.baseUrl());
    const ApiResult r = run(client->getResponseCorvane(QStringLiteral("texto")));
    EXPECT_TRUE(r.status);
    // The outer object is gone and the text is the value of "data" alone, with its markup
    // untouched.
    EXPECT_EQ(r.text, QStringLiteral(R"({"html":"<html>hola</html>"})"));
}
