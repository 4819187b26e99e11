#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// The stock of one article in one warehouse. Database rows fill it through the upper-case
// twins of its keys.
struct ExistenciaPublicacion {
    std::optional<qint64> id{};
    std::optional<qint64> empresaApiId{};
    std::optional<qint64> sucursalApiId{};
    // The warehouse key as the ERP side gives it.
    std::optional<QString> claveAlmacenOrigen{};
    // The warehouse key under which the stock is stored locally.
    std::optional<QString> claveAlmacen{};
    std::optional<QString> claveArticulo{};
    std::optional<double> existencia{};
    // The stock before the last change.
    std::optional<double> existAnterior{};

    static ExistenciaPublicacion fromJson(const Json &json);
    // Only "clave_Articulo" and "existencia" go out.
    Json toJson() const;
};

std::vector<ExistenciaPublicacion> existenciasPubListFromJson(const Json &array);

} // namespace corvane
