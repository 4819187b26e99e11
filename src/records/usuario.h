#pragma once

#include "records/empresa_cv.h"
#include "records/rol.h"

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// A platform user with its company and roles: the body of a registration and the platform's
// answer to it.
struct Usuario {
    std::optional<qint64> id{};
    std::optional<qint64> empresaId{};
    std::optional<QString> nombre{};
    // The password: sent in the registration body, never shown (see toString).
    std::optional<QString> pwd{};
    std::optional<QString> correo{};
    std::optional<QString> telefono{};
    std::optional<QString> estatus{};
    std::optional<QString> imagenPerfil{};
    std::optional<bool> activacionCorreo{};
    // Kept as the text received.
    std::optional<QString> fechaRegistro{};
    std::optional<QString> numWhatsapp{};
    std::optional<qint64> clienteId{};
    std::optional<EmpresaCV> empresa{};
    std::optional<Rol> rol{};
    std::vector<Rol> roles{};
    std::vector<qint64> sucursalesIds{};
    std::optional<QString> nombreRol{};
    std::optional<QString> nombreEmpresa{};

    // The answer's forms: "empresa" is a JSON text holding the company object, "roles" a
    // JSON text holding the array of roles (an array value counts only when empty),
    // "sucursales_ids" an array of whole numbers or the text "[]". Throws JsonReadError for a
    // member of the wrong kind and for an embedded text that is not of its shape.
    static Usuario fromJson(const Json &json);
    // Eighteen keys in wire order, nulls dropped; "empresa" and "roles" nested as object and
    // array; "activacion_Correo" true for a user without `id`. Holds the password: a body
    // for the platform, never a log line.
    Json toJson() const;
    // The writer's object with the password and the company's key texts shown as "***".
    Json toRedactedJson() const;
    // Text form for logs and debugging: the compact redacted object.
    QString toString() const;
};

// JSON text of one object; throws JsonReadError for text that is not one.
Usuario usuarioFromJson(const QString &text);
// A decoded array whose elements must all be whole numbers.
std::vector<qint64> sucursalesIdsFromJson(const Json &array);

} // namespace corvane
