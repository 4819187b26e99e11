#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <utility>

namespace corvane {

struct HttpHeader {
    QByteArray name;
    QByteArray value;
};

// Where a request's time limit stops counting.
enum class TimeLimitScope {
    untilHeaders, // the answer's status line and headers (REST calls)
    untilFinished // the whole answer, body included (GraphQL results)
};

// One HTTP request as the cloud clients send it.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<HttpHeader> headers; // sent in this order
    QByteArray body;
    bool hasBody = false;
    // Zero means no limit. Scaled by TimeLimits (tests shorten it).
    std::chrono::milliseconds timeLimit{0};
    TimeLimitScope timeLimitScope = TimeLimitScope::untilHeaders;
    // Off: a 3xx answer comes back as it is (and can be counted as a failure).
    bool followRedirects = true;
    // On: request descriptions show the body as "***" whatever its field names (a login body).
    bool secretBody = false;

    // Replaces a header of the same name (names compare without letter case).
    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const; // empty when absent
    bool hasHeader(const QByteArray &name) const;
    void removeHeader(const QByteArray &name);
    // Authorization: "Bearer " + token.
    void setBearerToken(const QString &token);
    // The compact JSON text (key order kept) with Content-Type "application/json".
    void setJsonBody(const Json &value);
    // A JSON text as given, UTF-8, with Content-Type "application/json".
    void setJsonText(const QString &jsonText);
    void setRawBody(const QByteArray &bytes, const QByteArray &contentType);
};

// The base address immediately followed by the relative path, with no separator added or
// removed (a usable base ends with "/"); the path may carry a query as written. Invalid (check
// isValid()) when the text is not an absolute http or https address.
QUrl joinUrl(const QString &base, const QString &relativePath);

// `url` with the items appended to its query. Keys and values are given plain and are
// percent-encoded here, "+", "&", "=", "#", "%" and blanks included, so the server reads
// exactly the given texts.
QUrl withQuery(const QUrl &url, const QList<std::pair<QString, QString>> &items);

// One query value percent-encoded (every character but letters, digits and "-._~").
QString encodeQueryValue(const QString &value);

} // namespace corvane
