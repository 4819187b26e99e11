#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One name and value setting of a platform branch.
struct ConfiguracionSucursal {
    qint64 id = 0;
    qint64 sucursalId = 0;
    QString nombre{};
    std::optional<QString> valor{};
    bool esVisible = false;
    std::optional<QString> descripcion{};
    std::optional<QDateTime> fechaRegistro{};

    // "id" and "sucursal_Id" are numbers cut to their whole part (0 when not found);
    // "es_Visible" must be a truth value; "fecha_Registro" must be a text (one that does
    // not parse gives no date). Throws JsonReadError otherwise.
    static ConfiguracionSucursal fromJson(const Json &json);
    // All seven keys in wire order, nulls kept.
    Json toJson() const;
};

} // namespace corvane
