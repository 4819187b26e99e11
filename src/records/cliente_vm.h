#pragma once

#include "core/json/json.h"

#include <QString>

namespace corvane {

// A customer or agent of the ERP, as the sale settings offer it.
struct ClienteVM {
    qint64 empresaId = 0;
    qint64 sucursalId = 0;
    QString claveCliente{};
    QString noCliente{};
    QString nombre{};
    QString alias{};

    // "empresa_Id", "sucursal_Id", "clave_Cliente", "no_Cliente", "nombre", "alias"; every
    // key written.
    Json toJson() const;
};

} // namespace corvane
