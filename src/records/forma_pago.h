#pragma once

#include "core/json/json.h"

#include <QString>

namespace corvane {

// A payment form of the ERP with its SAT key; `estatus` "A" when active, else "I".
struct FormaPago {
    QString claveSAT{};
    QString clave{};
    QString nombre{};
    QString estatus{};

    // "ClaveSAT", "Clave", "Nombre", "Estatus"; all four always written.
    Json toJson() const;
};

} // namespace corvane
