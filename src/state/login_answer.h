#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

namespace corvane {

// The seven members of the platform's login answer that the program keeps, read and checked
// all together before any of them is stored.
struct LoginAnswer {
    QString token;
    QString userName;
    qint64 usuarioId = 0;
    qint64 empresaId = 0;
    qint64 sucursalId = 0;
    std::optional<QDateTime> fechaExpira;
    QString rol;

    // Each member under its name ("token", "userName", "usuario_Id", "empresa_Id",
    // "sucursal_Id", "fecha_Expira", "rol") or, when that name is absent, under the name the
    // platform client's session record uses for the same member ("username", "usuarioId",
    // "empresaId", "sucursalId", "fechaExpira"). Texts must be JSON strings, ids JSON integers,
    // the expiry a date in the lenient form (ISO-8601 text or epoch number). Answers the answer,
    // or the Spanish text of the first member that is missing or of the wrong type.
    static std::variant<LoginAnswer, QString> read(const Json &answer);
};

} // namespace corvane
