#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One alternative key of an article. The reader gives the empty text for a missing member.
struct ClavePublicacion {
    // The kind of key.
    std::optional<QString> nombreClave{};
    std::optional<QString> clave{};

    static ClavePublicacion fromJson(const Json &json);
    Json toJson() const;
};

std::vector<ClavePublicacion> clavesPubListFromJson(const Json &array);

} // namespace corvane
