#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One component of a package article on the platform.
struct ComponenteArticulo {
    std::optional<qint64> id{};
    // The component article's ERP key.
    std::optional<QString> clave{};
    std::optional<QString> sku{};
    std::optional<QString> nombre{};
    std::optional<double> precio{};
    // The quantity of the component in the package (not its stock).
    std::optional<double> existencias{};
    // "S" or "N": whether the component has variants.
    std::optional<QString> variante{};

    static ComponenteArticulo fromJson(const Json &json);
    Json toJson() const;
};

// JSON text of an array of objects; throws JsonReadError otherwise.
std::vector<ComponenteArticulo> componentesArticuloFromJson(const QString &text);
// JSON text of the array of the components' objects.
QString componentesArticuloToJson(const std::vector<ComponenteArticulo> &componentes);

} // namespace corvane
