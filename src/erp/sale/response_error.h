#pragma once

#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// The JSON body of a failed ERP REST call.
struct ResponseError {
    qint64 code = 0;
    QString message{};
    QString description{};
    QStringList page{};

    // "code" leniently (0 when absent or not convertible); "message" and "description" in
    // their text form; "page" empty when absent, null or the text "[]", else it must be a
    // list (JsonReadError otherwise) whose elements give their text forms.
    static ResponseError fromJson(const Json &json);
    Json toJson() const; // the four keys, nulls written

    // One error text: the first non-blank page entry, else the description, else the message
    // (each trimmed); else none for code 0; else the code's reason name ("NotFound") or its
    // digits when it has none.
    std::optional<QString> getError() const;
    // The reason name of an HTTP code, none outside the known table.
    static std::optional<QString> reasonName(qint64 code);
};

// Decodes a JSON text into a ResponseError (JsonReadError when it is not an object).
ResponseError resErrorFromJson(const QString &text);

} // namespace corvane
