#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One tax assigned to an article. The platform creates the assignment when `id` is absent
// and updates it otherwise.
struct ImpuestoArticulo {
    std::optional<qint64> id{};
    std::optional<qint64> articuloId{};
    std::optional<qint64> tipoImpuestosId{};
    // Kept as the text received.
    std::optional<QString> fechaRegistro{};
    std::optional<QString> nombreImpuesto{};
    std::optional<QString> descripcion{};
    std::optional<QString> clave{};
    std::optional<double> porcentaje{};
    std::optional<QString> tipoFactor{};

    static ImpuestoArticulo fromJson(const Json &json);
    Json toJson() const;
};

std::vector<ImpuestoArticulo> impuestoArticuloListFromJson(const Json &array);
// JSON text of one object; throws JsonReadError for text that is not one.
ImpuestoArticulo impuestoArticuloFromJson(const QString &text);
QString impuestoArticuloToJson(const ImpuestoArticulo &impuesto);

} // namespace corvane
