#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace corvane {

// Lenient coercions shared by every record reader: one reader accepts numbers given as
// numbers or text, truth values as booleans, numbers or words, and dates as ISO-8601
// text, JSON-quoted text or epoch numbers.
class BaseModel {
public:
    static std::optional<qint64> toInt(const Json &value);
    static std::optional<double> toDouble(const Json &value);
    static bool toBool(const Json &value);
    // Throws JsonReadError for an epoch number outside the representable range.
    static std::optional<QDateTime> toDate(const Json &value);
    // A date-time value (as database rows give it): itself, absent when invalid.
    static std::optional<QDateTime> toDate(const QDateTime &value);
    static Json maybeDecode(const Json &value);
};

// Each element's text form ("5" for 5, "null" for null). Null gives an empty list; any other
// value that is not an array throws JsonReadError.
QStringList stringListFromJson(const Json &list);
// Throws JsonReadError on invalid JSON or JSON that is not an array.
QStringList stringListFromJsonString(const QString &text);
QString stringListToJson(const QStringList &list);

} // namespace corvane
