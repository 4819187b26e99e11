#pragma once

#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// The platform's message-list error body. Each member is read from its upper-case key, else
// (absent or null) from its lower-case key.
struct ErrorResponse {
    QString aplicativo;                    // "APLICATIVO"
    QString tipo;                          // "TIPO"
    std::optional<QStringList> mensajes{}; // "MENSAJES": each element's text form
    std::optional<qint64> codigo{};        // "CODIGO", read leniently

    // Throws JsonReadError for a value that is not an object or a member of the wrong kind
    // (a number where text is expected, "MENSAJES" that is not a list).
    static ErrorResponse fromJson(const Json &json);
    // Decodes the text (it must hold an object) and reads it.
    static ErrorResponse fromJsonText(const QString &text);
    Json toJson() const;

    // "[message]\n" per message, in order; the empty text without messages.
    QString getErrors() const;
};

} // namespace corvane
