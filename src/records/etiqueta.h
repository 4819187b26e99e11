#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// A tag of the catalogue.
struct Etiqueta {
    std::optional<qint64> id{};
    // The platform branch.
    std::optional<qint64> sucursalId{};
    std::optional<QString> claveEtiqueta{};
    std::optional<QString> nombre{};
    std::optional<QString> slug{};
    std::optional<QString> descripcion{};
    // Read and kept by the stores (the ERP converter puts the tag's category name here),
    // never written.
    std::optional<QString> padre{};
    // Local company and branch: read and written.
    std::optional<qint64> empresaApiId{};
    std::optional<qint64> sucursalApiId{};

    static Etiqueta fromJson(const Json &json);
    Json toJson() const;
};

std::vector<Etiqueta> listEtiquetasFromJson(const Json &array);
// JSON text of one object; throws JsonReadError for text that is not one.
Etiqueta etiquetaFromJson(const QString &text);
QString etiquetaToJson(const Etiqueta &etiqueta);

} // namespace corvane
