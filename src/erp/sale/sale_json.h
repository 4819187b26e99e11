#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <string_view>

namespace corvane::sale_json {

// "Any value as text": a text as it is, any other non-null value in its JSON text form
// (5 gives "5", 2.5 gives "2.5", true gives "true"); none when absent or null.
std::optional<QString> anyText(const Json &object, std::string_view key);
// A decoded object from a JSON text (JsonReadError when it is not an object).
Json decodeObject(const QString &text);

} // namespace corvane::sale_json
