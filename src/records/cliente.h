#pragma once

#include "records/direccion_cliente.h"

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// The customer of a platform order.
struct Cliente {
    std::optional<qint64> id{};
    std::optional<qint64> empresaId{};
    std::optional<qint64> sucursalId{};
    QString nombre{};
    // The tax id.
    QString rfc{};
    QString correo{};
    QString estatus = QStringLiteral("A");
    QString noCliente{};
    // The invoice use code.
    QString usoCfdi{};
    QString telefono1{};
    QString telefono2{};
    // The tax regime.
    QString regimenFiscalReceptor{};
    // The reader gives the current local time when the answer has none.
    std::optional<QDateTime> fechaRegistro{};
    // Read only when the answer holds a list there; any other value leaves it absent.
    std::optional<std::vector<DireccionCliente>> clientesDirecciones{};

    // "empresa_Id" and "sucursal_Id" fall back to "Empresa_Id" and "Sucursal_Id". Throws
    // JsonReadError for a member of the wrong kind or an address that is not an object.
    static Cliente fromJson(const Json &json);
    // Every key in wire order, nulls kept.
    Json toJson() const;
    // A copy of every member; the copy carries the same addresses.
    Cliente copyWith() const { return *this; }
};

} // namespace corvane
