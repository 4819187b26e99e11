/*
 * Turns requests and responses into readable text with secret values masked. describeRequest() and
 * describeResponse() are the entry points that combine the rest: URLs go through redactUrl(),
 * headers through headersText(), and bodies through redactText(), which hands JSON to redactJson()
 * and searches other text with patterns. All of them decide by name through isSecretName(), so a
 * new kind of secret name belongs in secretParts. Bodies are redacted before they are cut, because
 * a cut could break the JSON or split a name from its value.
 */
#include "core/net/http_redaction.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace corvane {

namespace {

// Matched as parts of a lowercased name, so entries must be lowercase. "X-Auth-Token" matches
// through "token", and so does a harmless "tokenCount": masking too much is accepted.
const char *const secretParts[] = {"password", "passwd",        "token",   "secret",  "jwt",   "cauth",
                                   "apikey",   "authorization", "api_key", "api-key", "cookie"};

// Members that carry the value of a named settings entry.
bool isEntryNameKey(const std::string &key) {
    const QString k = QString::fromStdString(key).toLower();
    return k == QLatin1String("nombre") || k == QLatin1String("name") || k == QLatin1String("key");
}

bool isEntryValueKey(const std::string &key) {
    const QString k = QString::fromStdString(key).toLower();
    return k == QLatin1String("valor") || k == QLatin1String("value");
}

QString headersText(const QList<HttpHeader> &headers) {
    QStringList parts;
    for (const HttpHeader &h : headers) {
        // A header with a harmless name still has its value searched, since it may hold a bearer
        // token or a name=value pair.
        const QString value =
            HttpRedaction::isSecretHeader(h.name) ? HttpRedaction::mask : HttpRedaction::redactText(h.value);
        parts.append(QString::fromUtf8(h.name) + QStringLiteral(": ") + value);
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

bool HttpRedaction::isSecretName(const QString &name) {
    const QString lower = name.toLower();
    // Compared whole, unlike the parts above, so a longer name that merely contains these letters
    // doesn't match.
    if (lower == QLatin1String("pwd"))
        return true;
    for (const char *part : secretParts)
        if (lower.contains(QLatin1String(part)))
            return true;
    return false;
}

bool HttpRedaction::isSecretHeader(const QByteArray &name) {
    return isSecretName(QString::fromLatin1(name));
}

Json HttpRedaction::redactJson(const Json &value) {
    return redactJson(value, 0);
}

Json HttpRedaction::redactJson(const Json &value, int depth) {
    if (depth >= kMaxJsonDepth && (value.is_array() || value.is_object()))
        return toStd(mask); // deeper than any accepted input: shown as masked, never walked
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &element : value)
            out.push_back(redactJson(element, depth + 1));
        return out;
    }
    if (!value.is_object())
        return value;
    // In {"name": "db_password", "value": "x"} the secret's name is itself a value, so "value"
    // alone gives nothing away. A separate first pass finds it, which makes the result independent
    // of member order.
    bool namesSecretEntry = false;
    for (auto it = value.begin(); it != value.end(); ++it)
        if (isEntryNameKey(it.key()) && it.value().is_string() &&
            isSecretName(QString::fromStdString(it.value().get<std::string>())))
            namesSecretEntry = true;
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        const bool secret =
            isSecretName(QString::fromStdString(it.key())) || (namesSecretEntry && isEntryValueKey(it.key()));
        // A secret member is masked whole, even when it is an object or array. Null is kept, so
        // the text still shows that no value was set.
        if (secret && !it.value().is_null())
            out[it.key()] = toStd(mask);
        else
            out[it.key()] = redactJson(it.value(), depth + 1);
    }
    return out;
}

QString HttpRedaction::redactText(const QString &text) {
    if (text.isEmpty())
        return text;
    const QByteArray utf8 = text.toUtf8();
    const std::optional<Json> parsed = tryParseJson(utf8); // none when nested too deep
    // A bare JSON string or number has no member names to judge by, so it falls through to the
    // patterns below.
    if (parsed && (parsed->is_object() || parsed->is_array()))
        return toQString(dumpJson(redactJson(*parsed)));

    static const QRegularExpression bearer(QStringLiteral(R"((Bearer)\s+[^\s",;]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quotedPair(QStringLiteral(R"x("([^"]*)"\s*:\s*"((?:[^"\\]|\\.)*)")x"));
    static const QRegularExpression plainPair(QStringLiteral(R"(([A-Za-z_][A-Za-z0-9_\-]*)=([^&\s;,]*))"));
    QString out = text;
    // This must run before the pairs. In "token=Bearer abc" the plain pair's value ends at the
    // space, so masking it first would remove the word Bearer and leave abc readable.
    out.replace(bearer, QStringLiteral("\\1 ***"));
    for (const QRegularExpression *re : {&quotedPair, &plainPair}) {
        QString rebuilt;
        qsizetype last = 0;
        auto it = re->globalMatch(out);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (!isSecretName(m.captured(1)))
                continue;
            // Only the value is replaced; the name and skipped matches are copied unchanged. In
            // "a=1&token=xyz&b=2" the value spans 10 to 13, so "a=1&token=" and the mask are
            // added, and "&b=2" follows as the tail.
            rebuilt += out.mid(last, m.capturedStart(2) - last) + mask;
            last = m.capturedEnd(2);
        }
        rebuilt += out.mid(last);
        out = rebuilt;
    }
    return out;
}

QString HttpRedaction::redactUrl(const QUrl &url) {
    QUrl shown(url);
    shown.setUserInfo(QString());
    if (url.hasQuery()) {
        QUrlQuery query(url);
        QList<std::pair<QString, QString>> items;
        for (const auto &[key, value] : query.queryItems(QUrl::FullyEncoded)) {
            // The name is decoded before the check, so "%74oken" is recognised as "token". The
            // item keeps its encoded form, and a list preserves order and repeated names.
            const QString plainKey = QUrl::fromPercentEncoding(key.toUtf8());
            items.append({key, isSecretName(plainKey) ? mask : value});
        }
        query.setQueryItems(items);
        shown.setQuery(query);
    }
    return shown.toString(QUrl::FullyEncoded);
}

// A limit of 0 or less means no cut. The dots come on top of the limit: "abcdefgh" cut at 5 gives
// "abcde...", 8 characters.
QString HttpRedaction::cut(const QString &text, int limit) {
    if (limit <= 0 || text.size() <= limit)
        return text;
    return text.left(limit) + QStringLiteral("...");
}

QString HttpRedaction::describeRequest(const HttpRequest &request, int bodyLimit) {
    QString out = QString::fromLatin1(request.method) + QLatin1Char(' ') + redactUrl(request.url);
    if (!request.headers.isEmpty())
        out += QStringLiteral(" | encabezados: ") + headersText(request.headers);
    if (request.hasBody) {
        // A body marked secretBody is masked whole, without relying on its names or format.
        const QString body = request.secretBody ? mask : cut(redactText(QString::fromUtf8(request.body)), bodyLimit);
        out += QStringLiteral(" | cuerpo: ") + body;
    }
    return out;
}

QString HttpRedaction::describeResponse(const HttpResponse &response, int bodyLimit) {
    // After a transport failure only the error is described, even if a status and headers had
    // already arrived.
    if (response.error != TransportError::none)
        return QStringLiteral("falla de transporte (%1): %2")
            .arg(transportErrorName(response.error), redactText(response.errorText));
    QString out = QString::number(response.statusCode);
    if (!response.headers.isEmpty())
        out += QStringLiteral(" | encabezados: ") + headersText(response.headers);
    out += QStringLiteral(" | cuerpo: ") + cut(redactText(response.text()), bodyLimit);
    return out;
}

} // namespace corvane
