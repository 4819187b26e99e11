#pragma once

#include <QString>

#include <optional>

namespace corvane {

// A price list of the ERP.
struct ListaPrecio {
    std::optional<QString> clave{};
    std::optional<QString> nombre{};
    qint64 empresaId = 0;
    qint64 sucursalId = 0;
    // The ERP's predetermined list.
    std::optional<bool> esPrincipal{};

    // "ListaPrecio(clave: L1, nombre: General, empresaId: 0, sucursalId: 0, esPrincipal: true)";
    // an absent member shows as null.
    QString toString() const;
};

} // namespace corvane
