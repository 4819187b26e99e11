/*
 * Edits and reads a request's header list and body, and builds the addresses requests go to. The
 * JSON setters end in setRawBody, which stores bytes, body flag and Content-Type together, and
 * setHeader keeps a single entry per name when every header goes through it.
 */
#include "core/net/http_request.h"

#include <QUrlQuery>

namespace corvane {

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value) {
    for (HttpHeader &h : headers) {
        // The match is overwritten in place, so the header keeps its position and its first
        // spelling.
        if (h.name.compare(name, Qt::CaseInsensitive) == 0) {
            h.value = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpRequest::header(const QByteArray &name) const {
    for (const HttpHeader &h : headers)
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return h.value;
    // An empty value looks the same as an absent header here; hasHeader tells them apart.
    return {};
}

bool HttpRequest::hasHeader(const QByteArray &name) const {
    for (const HttpHeader &h : headers)
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void HttpRequest::removeHeader(const QByteArray &name) {
    // Unlike setHeader, which stops at the first match, this drops every entry of the name.
    headers.removeIf([&name](const HttpHeader &h) { return h.name.compare(name, Qt::CaseInsensitive) == 0; });
}

void HttpRequest::setBearerToken(const QString &token) {
    setHeader("Authorization", "Bearer " + token.toUtf8());
}

void HttpRequest::setJsonBody(const Json &value) {
    setRawBody(dumpJsonBytes(value), "application/json");
}

void HttpRequest::setJsonText(const QString &jsonText) {
    setRawBody(jsonText.toUtf8(), "application/json");
}

void HttpRequest::setRawBody(const QByteArray &bytes, const QByteArray &contentType) {
    body = bytes;
    // Set even for empty bytes, so an explicitly empty body differs from none.
    hasBody = true;
    setHeader("Content-Type", contentType);
}

QUrl joinUrl(const QString &base, const QString &relativePath) {
    QUrl url(base + relativePath, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QUrl();
    return url;
}

QString encodeQueryValue(const QString &value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl withQuery(const QUrl &url, const QList<std::pair<QString, QString>> &items) {
    QUrlQuery query(url);
    // Already-encoded items: QUrlQuery keeps percent sequences as they are, so "+" travels as
    // "%2B" and is not read as a blank by the server.
    for (const auto &[key, value] : items)
        query.addQueryItem(encodeQueryValue(key), encodeQueryValue(value));
    QUrl out(url);
    out.setQuery(query);
    return out;
}

} // namespace corvane
