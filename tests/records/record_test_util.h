#pragma once

#include "core/json/json.h"
#include "records/json_read.h"

#include <string>
#include <string_view>

namespace corvane::test {

// Decodes a JSON literal of a test.
inline Json json(std::string_view text) {
    return parseJson(text);
}

// The exact wire text of a writer's object (key order included).
inline std::string wire(const Json &value) {
    return encodeJson(value).toStdString();
}

// The message of the JsonReadError that `f` throws, or "" when it throws none. Any other
// exception escapes and fails the test.
template <typename F> std::string readError(F &&f) {
    try {
        f();
    } catch (const JsonReadError &e) {
        return e.text().toStdString();
    }
    return {};
}

} // namespace corvane::test
