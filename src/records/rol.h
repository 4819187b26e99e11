#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// A role of a platform user. The registration forms send `id` 2 with `nombre` "Empresa".
struct Rol {
    std::optional<qint64> id{};
    std::optional<QString> nombre{};
    // Kept as the text received.
    std::optional<QString> fechaRegistro{};
    std::optional<QString> tipoRol{};
    std::optional<bool> estatus{};

    // Throws JsonReadError for a member of the wrong kind.
    static Rol fromJson(const Json &json);
    // "id", "nombre", "fecha_Registro", "estatus", "tipo_Rol"; nulls dropped.
    Json toJson() const;
};

// JSON text of an array of role objects; throws JsonReadError for text that is not one.
std::vector<Rol> rolesFromJson(const QString &text);

} // namespace corvane
