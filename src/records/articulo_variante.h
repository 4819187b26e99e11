#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One variant of an article. The reader fills the five texts with their fallbacks ("" and
// "A" for `estatus`); a record built in code leaves what it does not set absent.
struct ArticuloVariante {
    std::optional<qint64> id{};
    std::optional<qint64> articuloId{};
    // A whole number here, while the article's own "articulop_Id" is a text.
    std::optional<qint64> articulopId{};
    std::optional<QString> clave{};
    std::optional<QString> sku{};
    std::optional<double> existencias{};
    std::optional<double> precio{};
    std::optional<QString> nombre{};
    std::optional<QString> estatus{};
    std::optional<QString> claveProdServ{};
    std::optional<QString> noIdentificacion{};
    std::optional<QString> claveUnidad{};

    static ArticuloVariante fromJson(const Json &json);
    Json toJson() const;
};

std::vector<ArticuloVariante> variantesListFromJson(const Json &array);

} // namespace corvane
