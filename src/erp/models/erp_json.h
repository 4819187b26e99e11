#pragma once

#include "core/json/json.h"
#include "records/json_read.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::erp_json {

// Shorthands of the ERP record readers, over the shared record helpers.

// "Text or empty": absent or null gives "", a present member must be a text.
inline QString textOrEmpty(const Json &object, JsonKeys keys) {
    return readString(object, keys).value_or(QString());
}
// "Truth or false": absent or null gives false, a present member must be a truth value.
inline bool boolOrFalse(const Json &object, JsonKeys keys) {
    return readBool(object, keys).value_or(false);
}
// "Whole or 0": absent or null gives 0, a present member must be a whole number.
inline qint64 intOrZero(const Json &object, JsonKeys keys) {
    return readInt(object, keys).value_or(0);
}
// A lenient real with a default for none.
inline double realOr(const Json &object, JsonKeys keys, double fallback) {
    return readLenientDouble(object, keys).value_or(fallback);
}
// A member that must be a text when present, taken as it is (none when absent or null).
inline std::optional<QString> textAsIs(const Json &object, JsonKeys keys) {
    return readString(object, keys);
}
// A list of texts: absent or null gives none; a present member must be a list, each element
// becomes its text form.
std::optional<QStringList> optionalTextList(const Json &object, std::string_view key);
// A present member must be a JSON array (or absent/null): the array, or an empty array.
const Json &arrayOrEmpty(const Json &object, std::string_view key);

} // namespace corvane::erp_json
