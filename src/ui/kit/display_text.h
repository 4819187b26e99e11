#pragma once

#include <QString>

#include <concepts>
#include <type_traits>

namespace corvane {

// The text form of a dropdown value.
inline QString displayText(const QString &value) {
    return value;
}
inline QString displayText(const char *value) {
    return QString::fromUtf8(value);
}
template <typename T>
requires std::integral<T> || std::floating_point<T> QString displayText(T value) {
    return QString::number(value);
}

} // namespace corvane
