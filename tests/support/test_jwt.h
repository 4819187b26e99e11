#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace corvane::test {

// An unsigned JWT whose payload is `payload` (compact JSON, Base64url without padding).
inline QString makeTestJwt(const Json &payload) {
    const auto part = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(part(R"({"alg":"none","typ":"JWT"})") + '.' + part(dumpJsonBytes(payload)) + '.' +
                               part("firma"));
}

// An unsigned JWT that expires at `expiry` (whole seconds), with a subject.
inline QString makeTestJwt(const QDateTime &expiry, const QString &subject = QStringLiteral("prueba")) {
    return makeTestJwt(Json{{"sub", subject.toStdString()}, {"exp", expiry.toSecsSinceEpoch()}});
}

} // namespace corvane::test
