#pragma once

#include <QString>

#include <optional>

namespace corvane {

// An (error text, result) pair of a settings-row operation: no error text means success.
template <typename T> struct SettingsResult {
    std::optional<QString> error;
    std::optional<T> value;
    bool ok() const { return !error.has_value(); }
};

} // namespace corvane
