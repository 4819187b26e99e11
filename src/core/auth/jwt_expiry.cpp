/*
 * Turns a bearer token into an expiry time or a Spanish reason, and judges from that whether the
 * token still serves. A small per-thread cache sits in front of the decoder, which checks one
 * layer after another: dot-separated parts, Base64url, JSON, object, number. The first check that
 * fails ends the decoding with a result that carries the reason. The clock plays no part in
 * decoding, so a kept result does not go stale as time passes.
 */
#include "core/auth/jwt_expiry.h"

#include "core/json/json.h"

#include <QByteArray>
#include <QList>

#include <cmath>

namespace corvane {

namespace {

JwtExpiry failure(const QString &reason) {
    JwtExpiry result;
    result.error = reason;
    return result;
}

} // namespace

JwtExpiry JwtExpiry::read(const QString &token) {
    // Every request checks the token of its client: a payload is decoded once (per thread),
    // and the last two tokens are kept, as the platform and the ERP clients take turns.
    struct Last {
        QString token;
        JwtExpiry expiry;
        // Tells an unfilled slot from a kept empty token, which would otherwise match the default
        // text.
        bool valid = false;
    };
    thread_local Last last[2];
    for (const Last &kept : last) {
        if (kept.valid && kept.token == token)
            return kept.expiry;
    }
    // A hit does not reorder the slots. Tokens A, B, A, B are decoded twice in all; a third token
    // C then pushes A out and leaves C and B.
    last[1] = std::move(last[0]);
    last[0] = Last{token, decode(token), true};
    return last[0].expiry;
}

JwtExpiry JwtExpiry::decode(const QString &token) {
    const QList<QByteArray> parts = token.trimmed().toLatin1().split('.');
    if (parts.size() != 3)
        return failure(
            QStringLiteral("El token no tiene el formato JWT (se esperaban 3 partes, hay %1)").arg(parts.size()));
    const auto decoded = QByteArray::fromBase64Encoding(parts.at(1), QByteArray::Base64UrlEncoding |
                                                                         QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return failure(QStringLiteral("La carga del token no es Base64url válido"));
    Json payload;
    try {
        payload = parseJson(decoded.decoded);
    } catch (const JsonReadError &) {
        return failure(QStringLiteral("La carga del token no es JSON"));
    }
    if (!payload.is_object())
        return failure(QStringLiteral("La carga del token no es un objeto JSON"));
    const auto exp = payload.find("exp");
    if (exp == payload.end() || exp->is_null())
        return failure(QStringLiteral("El token no tiene la fecha de expiración \"exp\""));
    if (!exp->is_number())
        return failure(QStringLiteral("La fecha de expiración \"exp\" del token no es un número"));
    const double seconds = exp->get<double>();
    // QDateTime covers far more than this; the bound only keeps the conversion exact.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1.0e13)
        return failure(QStringLiteral("La fecha de expiración \"exp\" del token está fuera de rango"));
    JwtExpiry result;
    // Rounding down keeps a token from outliving its stated time: 1700000000.9 becomes 1700000000
    // s.
    result.expiry = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(seconds)) * 1000, Qt::UTC);
    return result;
}

// With an expiry of 12:00:00 and a margin of 60 s, 11:58:59 passes and 11:59:00 does not.
bool JwtExpiry::isUsable(const JwtExpiry &expiry, const QDateTime &nowUtc, std::chrono::seconds margin) {
    if (!expiry.expiry)
        return false;
    return nowUtc.toUTC() < expiry.expiry->addSecs(-qint64(margin.count()));
}

} // namespace corvane
