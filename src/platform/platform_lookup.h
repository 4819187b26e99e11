#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace corvane {

// What a catalogue look-up on the platform gave. `failed` (no answer, time limit, an error
// status, an unreadable answer, no client) is told apart from `none` (the platform answered
// and has no such record), so a caller never takes a failed look-up for "absent" and creates
// the record a second time.
template <typename T> struct PlatformLookup {
    enum class Kind { found, none, failed };

    Kind kind = Kind::none;
    std::optional<T> value; // found only
    QString error;          // failed only

    bool failed() const { return kind == Kind::failed; }

    static PlatformLookup of(std::optional<T> found) {
        PlatformLookup lookup;
        lookup.kind = found ? Kind::found : Kind::none;
        lookup.value = std::move(found);
        return lookup;
    }
    static PlatformLookup failure(QString text) {
        PlatformLookup lookup;
        lookup.kind = Kind::failed;
        lookup.error = std::move(text);
        return lookup;
    }
};

} // namespace corvane
