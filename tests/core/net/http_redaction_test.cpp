/*
 * Checks that request and response descriptions meant for display replace secret values with ***
 * and keep the rest readable. The tests plant recognisable secrets in headers, query, JSON fields
 * and free text, then search the result for them through expectHidden. They also look for ordinary
 * values, since hiding everything would make the descriptions useless. Long bodies are cut.
 */
#include "core/net/http_redaction.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
void expectHidden(const QString &text, const QStringList &secrets) {
    for (const QString &s : secrets)
        EXPECT_FALSE(text.contains(s)) << "'" << s.toStdString() << "' shown in: " << text.toStdString();
}
} // namespace

TEST(HttpRedaction, SecretNames) {
    // Matching ignores case and also finds the word inside longer names, such as passwordFDB or
    // client_secret.
    for (const char *name : {"password", "PASSWORD", "passwordFDB", "token", "ACCESS_TOKEN", "accessToken", "jwt",
                             "cauth", "Authorization", "client_secret", "pwd", "x-api-key", "Set-Cookie"})
        EXPECT_TRUE(HttpRedaction::isSecretName(name)) << name;
    // "clave" counts as an ordinary name, so its value stays visible unless the request sets
    // secretBody.
    for (const char *name : {"user", "clave", "clave_Articulo", "email", "empresaId", "Content-Type", "data"})
        EXPECT_FALSE(HttpRedaction::isSecretName(name)) << name;
}

TEST(HttpRedaction, RequestDescriptionHidesHeadersFieldsAndQuery) {
    HttpRequest r;
    r.method = "POST";
    r.url = QUrl("https://api.example.com/v1/x?token=q-secret&page=2");
    r.setBearerToken("hdr-secret");
    r.setHeader("cauth", "cauth-secret");
    Json body = Json::object();
    body["email"] = "a@b.mx";
    body["password"] = "pw-secret";
    // The secret sits one level down, so the search has to go into nested objects while leaving
    // keep readable.
    body["nested"] = Json::object({{"refreshToken", "nested-secret"}, {"keep", 5}});
    // In these rows the name is itself a value: VALOR is hidden when NOMBRE holds a secret name,
    // so row-secret goes and the 12 of BRANCH_ID stays.
    body["rows"] = Json::array({Json::object({{"NOMBRE", "ACCESS_TOKEN"}, {"VALOR", "row-secret"}}),
                                Json::object({{"NOMBRE", "BRANCH_ID"}, {"VALOR", "12"}})});
    r.setJsonBody(body);

    const QString text = HttpRedaction::describeRequest(r);
    expectHidden(text, {"hdr-secret", "cauth-secret", "pw-secret", "nested-secret", "row-secret", "q-secret"});
    for (const char *kept :
         {"POST https://api.example.com/v1/x?token=***&page=2", "Authorization: ***", "Content-Type: application/json",
          "\"email\":\"a@b.mx\"", "\"password\":\"***\"", "\"keep\":5", "\"VALOR\":\"12\""})
        EXPECT_TRUE(text.contains(QString::fromUtf8(kept))) << kept << " missing in " << text.toStdString();
}

TEST(HttpRedaction, SecretBodyIsHiddenWhole) {
    HttpRequest login;
    login.method = "POST";
    login.url = QUrl("https://api.example.com/Login/Login");
    login.setJsonText(R"({"user":"ana","clave":"mi-clave"})");
    // Neither "user" nor "clave" is a secret name, so hiding by field would show both values. This
    // flag replaces the whole body with ***.
    login.secretBody = true;
    const QString text = HttpRedaction::describeRequest(login);
    expectHidden(text, {"mi-clave", "ana"});
    EXPECT_TRUE(text.endsWith("| cuerpo: ***")) << text.toStdString();
}

TEST(HttpRedaction, ResponseDescriptionAndFreeText) {
    HttpResponse response;
    response.statusCode = 200;
    response.headers = {{"Content-Type", "application/json"}, {"cauth", "resp-secret"}};
    response.body = R"({"data":{"token":"body-secret","username":"ana"}})";
    const QString text = HttpRedaction::describeResponse(response);
    expectHidden(text, {"resp-secret", "body-secret"});
    EXPECT_TRUE(text.startsWith("200 | encabezados: Content-Type: application/json; cauth: ***"));
    EXPECT_TRUE(text.contains("\"username\":\"ana\""));

    // Text that is not JSON: bearer tokens and name=value or "name":"value" pairs.
    const QString free =
        HttpRedaction::redactText(R"(fallo Bearer abc.def.ghi; "token": "t-1", otro "clave":"k" password=p-2&x=1)");
    // Three forms are covered: a bearer token, a quoted pair and name=value. The last one ends at
    // the &, so x=1 after it is kept.
    expectHidden(free, {"abc.def.ghi", "t-1", "p-2"});
    EXPECT_TRUE(free.contains("\"clave\":\"k\""));
    EXPECT_TRUE(free.contains("x=1"));

    // When there is a transport error the description gives its kind and text instead of a status
    // and headers.
    HttpResponse failed;
    failed.error = TransportError::timeout;
    failed.errorText = "Tiempo de espera agotado (120 s) sin respuesta de https://h/p";
    EXPECT_EQ(HttpRedaction::describeResponse(failed),
              "falla de transporte (tiempo agotado): Tiempo de espera agotado (120 s) sin respuesta de https://h/p");
}

TEST(HttpRedaction, LongBodiesAreCut) {
    // A text of exactly 500 characters is left alone; at 501 the first 500 are kept and "..." is
    // added.
    EXPECT_EQ(HttpRedaction::cut(QString(500, 'a'), 500), QString(500, 'a'));
    EXPECT_EQ(HttpRedaction::cut(QString(501, 'a'), 500), QString(500, 'a') + "...");
    HttpResponse response;
    response.statusCode = 500;
    // 800 bytes come out as 500 plus "...", so response descriptions apply the same bound.
    response.body = QByteArray(800, 'x');
    EXPECT_TRUE(HttpRedaction::describeResponse(response).endsWith(QString(500, 'x') + "..."));
}
