#pragma once

#include "core/json/json.h"

#include <QString>

#include <memory>

namespace corvane {

// The reading of a platform answer's text that the transport does before any caller sees it,
// kept apart from the transport so it can be tested and fuzzed on its own.
class PlatformAnswer {
public:
    // The text after unwrapping, and its decoded value when the whole answer was the JSON text
    // kept (no "data" member): a reader takes that value instead of decoding the text again.
    struct Unwrapped {
        QString text;
        std::shared_ptr<const Json> value;
    };

    // The "data" member unwrapping; throws Failure for a text nested deeper than the JSON bound.
    static Unwrapped unwrap(const QString &text, const QString &contentType);
    static QString unwrapData(const QString &text, const QString &contentType) {
        return unwrap(text, contentType).text;
    }
};

} // namespace corvane
