#pragma once

#include "core/json/json.h"
#include "core/net/http_request.h"
#include "core/net/http_response.h"

#include <QString>
#include <QUrl>

namespace corvane {

// Texts of requests and answers for logs and console lines, with every secret replaced by
// "***": the Authorization, Cookie and "cauth" headers, JSON members and query items named
// like a password or token, bearer tokens in free text, and the value of settings entries
// that name a secret ({"NOMBRE": "PASSWORD", "VALOR": ...}). Field names stay.
class HttpRedaction {
public:
    static constexpr int defaultBodyLimit = 500;
    static inline const QString mask = QStringLiteral("***");

    // Names (any letter case) that contain "password", "passwd", "token", "secret", "jwt",
    // "cauth", "authorization", "apikey", "api_key", "api-key" or "cookie", or equal "pwd".
    static bool isSecretName(const QString &name);
    static bool isSecretHeader(const QByteArray &name);

    // Containers nested deeper than kMaxJsonDepth come out as "***" (never walked).
    static Json redactJson(const Json &value);
    // A JSON text redacted member by member; other text with bearer tokens and
    // name=value / "name":"value" pairs of secret names masked.
    static QString redactText(const QString &text);
    static QString redactUrl(const QUrl &url);

    // "POST http://host/path?q=1 | encabezados: ...; ... | cuerpo: ..." with the body cut to
    // `bodyLimit` characters followed by "..." (0: no cut).
    static QString describeRequest(const HttpRequest &request, int bodyLimit = defaultBodyLimit);
    // "200 | encabezados: ... | cuerpo: ..." or "falla de transporte (<kind>): <text>".
    static QString describeResponse(const HttpResponse &response, int bodyLimit = defaultBodyLimit);
    // The text cut to `limit` characters followed by "..." when longer (0: no cut).
    static QString cut(const QString &text, int limit);

private:
    static Json redactJson(const Json &value, int depth);
};

} // namespace corvane
