#pragma once

#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace corvane {

// The platform's validation-problem error body: problems per field.
struct ErrorResponseValid {
    using FieldErrors = std::vector<std::pair<QString, QStringList>>; // in the body's order

    QString type;
    QString title;
    std::optional<qint64> status{}; // read leniently
    QString traceId;
    // Field name -> its texts (each element's text form; a null list gives an empty list).
    // None when "errors" is absent or not an object.
    std::optional<FieldErrors> errors{};

    // Throws JsonReadError for a value that is not an object or a member of the wrong kind (a
    // number where text is expected, an "errors" entry that is neither a list nor null).
    static ErrorResponseValid fromJson(const Json &json);
    static ErrorResponseValid fromJsonText(const QString &text);
    Json toJson() const;

    // One line per field: "[" + field + " - " + texts joined by ",  " + "]\n"; the empty text
    // without errors.
    QString getErrors() const;
};

} // namespace corvane
