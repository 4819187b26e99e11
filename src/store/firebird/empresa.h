#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One row of the Firebird table EMPRESAS: the company row of a signed-in platform user, which
// the external sync service reads (it carries the stored Firebird password and the user's
// platform token). The program writes "VELNOR" into `erp` and reads only rows with that value.
struct Empresa {
    std::optional<qint64> id;
    std::optional<qint64> empresaApiId;
    std::optional<qint64> sucursalApiId;
    std::optional<QString> nombre;
    std::optional<QString> usuario;
    std::optional<QString> password;
    std::optional<QString> erp;
    std::optional<QString> sucursal;
    std::optional<QDateTime> fechaUltimaSincro;
    std::optional<QString> token;
    std::optional<QDateTime> fechaExpira;
    bool sincronizaArticulos = false;

    // Takes the first key present of each member. Whole numbers, texts and the truth value
    // must be of their kind (JsonReadError otherwise); the dates are read leniently.
    static Empresa fromJson(const Json &json);
    // "Id", "empresa_api_id", "sucursal_api_id", "nombre", "usuario", "password", "erp",
    // "sucursal", "fecha_Ultima_Sincro", "sincroniza_articulos", absent members dropped;
    // neither the token nor its expiry. Never logged: it holds the stored password.
    Json toJson() const;
};

std::vector<Empresa> empresasListFromJson(const Json &array);

} // namespace corvane
