#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One payment of a platform order. The two payment dates stay the texts received.
struct PagoEcommerce {
    std::optional<QString> noPago{};
    std::optional<qint64> ventaId{};
    std::optional<QString> estatus{};
    // The amount: a JSON number on the wire.
    std::optional<double> monto{};
    std::optional<QString> tipoPago{};
    std::optional<QString> fechaPago{};
    std::optional<QString> fechaAprovacion{};
    std::optional<QString> descripcion{};
    std::optional<QString> referenciaTransferencia{};
    std::optional<QString> tipoOperacion{};
    std::optional<QString> metodoPago{};
    std::optional<QString> detalleEstatus{};
    // The platform's fee and the shipping cost read leniently (numeric text accepted).
    std::optional<double> tarifaEcommerce{};
    std::optional<double> costoEnvio{};
    std::optional<QString> moneda{};

    // Throws JsonReadError for a member of the wrong kind.
    static PagoEcommerce fromJson(const Json &json);
    // All fifteen keys, nulls kept.
    Json toJson() const;
};

// One payment per element, in order; every element must be an object.
std::vector<PagoEcommerce> pagosEcomListFromJson(const Json &array);

} // namespace corvane
