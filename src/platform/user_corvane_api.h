#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace corvane {

// The body of the platform login: the user name and the deciphered password. Holds the
// password: a request body only, never a log line.
struct UserCorvaneApi {
    std::optional<QString> user{};
    std::optional<QString> clave{};

    // {"user": ..., "clave": ...}, absent members dropped.
    Json toJson() const;
};

} // namespace corvane
