#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace corvane {

// A generic pick-list item: an id and a name.
struct Catalogo {
    std::optional<QString> id{};
    std::optional<QString> nombre{};

    // "ID", "NOMBRE"; nulls dropped.
    Json toJson() const;
};

} // namespace corvane
