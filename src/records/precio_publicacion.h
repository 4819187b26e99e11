#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// The price of one article in one price list. Database rows fill it through the upper-case
// twins of its keys.
struct PrecioPublicacion {
    std::optional<qint64> id{};
    std::optional<qint64> empresaApiId{};
    std::optional<qint64> sucursalApiId{};
    std::optional<QString> claveListaPrecio{};
    std::optional<QString> claveArticulo{};
    // Absent when the entry carries no price (never defaulted to 0.0).
    std::optional<double> precio{};
    std::optional<double> precioAnterior{};
    std::optional<QDateTime> fechaActualizacion{};

    static PrecioPublicacion fromJson(const Json &json);
    // Only "clave_Articulo" and "precio" go out.
    Json toJson() const;
};

std::vector<PrecioPublicacion> preciosPubListFromJson(const Json &array);

} // namespace corvane
