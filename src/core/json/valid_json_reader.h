#pragma once

#include "core/json/json.h"

#include <optional>
#include <string_view>

namespace corvane {

// The fast way in for the JSON texts that are valid: simdjson checks the text whole (syntax,
// UTF-8, numbers, nesting no deeper than kMaxJsonDepth), then the value is built in one walk.
// Gives nothing for any text it does not take (malformed, too deep, a number nlohmann reads
// as a real beyond 64 bits, a leading byte-order mark...): the nlohmann reader then gives the
// verdict and its message. What it takes, nlohmann takes too and reads into the same value:
// the same members in the same order, a repeated key keeping its first place and its last value.
std::optional<Json> readValidJson(std::string_view text);

} // namespace corvane
