#pragma once

#include <concepts>
#include <utility>

namespace corvane {

// One slot of a typed partial row: absent, or present with a value (for a nullable
// column the value type is a std::optional, so a present null is possible).
template <typename T> struct Value {
    bool present = false;
    T value{};

    Value() = default;
    template <typename U>
    requires std::constructible_from<T, U &&> Value(U &&v)
        : present(true)
        , value(std::forward<U>(v)) {}

    static Value absent() { return Value(); }
};

} // namespace corvane
