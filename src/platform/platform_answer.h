#pragma once

#include <QString>

namespace corvane {

// The reading of a platform answer's text that the transport does before any caller sees it,
// kept apart from the transport so it can be tested and fuzzed on its own.
class PlatformAnswer {
public:
    // The "data" member unwrapping; throws Failure for a text nested deeper than the JSON bound.
    static QString unwrapData(const QString &text, const QString &contentType);
};

} // namespace corvane
