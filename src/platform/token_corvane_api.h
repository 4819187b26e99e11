#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane {

// The platform's answer to "Login/Login". Holds the bearer token: never log its JSON form.
struct TokenCorvaneApi {
    QString token;
    QString username;
    qint64 usuarioId = 0;
    qint64 empresaId = 0;
    qint64 sucursalId = 0;
    QString rol;
    std::optional<QDateTime> fechaCreacion{};
    std::optional<QDateTime> fechaExpira{};

    // JSON key = member name; absent or null members take the defaults above. Throws
    // JsonReadError for a member of the wrong kind (a number where text is expected, a real
    // where a whole number is expected) or a date text that is not ISO-8601.
    static TokenCorvaneApi fromJson(const Json &json);
    // Decodes the text (it must hold an object) and reads it.
    static TokenCorvaneApi fromJsonText(const QString &text);
    // The same keys in the same order, dates as ISO-8601 text, absent dates dropped.
    Json toJson() const;
};

} // namespace corvane
