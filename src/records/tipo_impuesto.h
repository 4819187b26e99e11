#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// A tax type of the platform.
struct TipoImpuesto {
    std::optional<qint64> id{};
    std::optional<QString> descripcion{};
    // The SAT key.
    std::optional<QString> clave{};
    std::optional<double> porcentaje{};
    std::optional<QString> nombre{};
    std::optional<QString> tipoFactor{};
    std::optional<QDateTime> fechaRegistro{};
    std::optional<bool> desglose{};

    static TipoImpuesto fromJson(const Json &json);
    Json toJson() const;
};

// JSON text of an array of objects; throws JsonReadError otherwise.
std::vector<TipoImpuesto> tiposImpuestoFromJson(const QString &text);

} // namespace corvane
