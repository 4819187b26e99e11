#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One shipment of a platform order.
struct Envio {
    std::optional<qint64> id{};
    std::optional<QString> codigo{};
    // The tracking number.
    std::optional<QString> numGuia{};
    std::optional<QString> tipoEnvio{};
    // A whole number on the wire, not a truth value.
    std::optional<qint64> envioADomicilio{};
    std::optional<QString> statusEntrega{};
    std::optional<QString> subStatus{};
    std::optional<QDateTime> fechaEnvio{};
    std::optional<QDateTime> fechaEntrega{};
    // The shipping company.
    std::optional<QString> empresaEnvio{};
    std::optional<QString> pais{};
    std::optional<QString> ciudad{};
    std::optional<QString> estado{};
    std::optional<QString> municipio{};
    std::optional<QString> colonia{};
    std::optional<QString> calle{};
    std::optional<QString> numero{};
    std::optional<QString> referencia{};
    std::optional<QString> msgPaqueteEnviado{};
    std::optional<double> importe{};
    std::optional<QString> codigoPostal{};
    std::optional<QDateTime> fechaRegistro{};

    // Throws JsonReadError for a member of the wrong kind.
    static Envio fromJson(const Json &json);
    // Keys in wire order, nulls dropped.
    Json toJson() const;
};

// One shipment per element, in order; every element must be an object.
std::vector<Envio> enviosListFromJson(const Json &array);

} // namespace corvane
