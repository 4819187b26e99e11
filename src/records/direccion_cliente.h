#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane {

// An address of the customer of a platform order.
struct DireccionCliente {
    std::optional<qint64> id{};
    std::optional<qint64> clienteId{};
    QString noDireccion{};
    QString estatus{};
    // The postal code.
    std::optional<QString> cp{};
    std::optional<QString> calle{};
    std::optional<QString> noExterior{};
    std::optional<QString> noInterior{};
    std::optional<QString> colonia{};
    std::optional<QString> poblacion{};
    std::optional<QString> ciudad{};
    std::optional<QString> estado{};
    std::optional<QString> pais{};
    // The reader gives the current local time when the answer has none.
    std::optional<QDateTime> fechaRegistro{};

    // "cliente_Id" falls back to "Cliente_Id". Throws JsonReadError for a member of the
    // wrong kind.
    static DireccionCliente fromJson(const Json &json);
    // Every key in wire order, nulls kept.
    Json toJson() const;
    // A copy of every member.
    DireccionCliente copyWith() const { return *this; }
};

} // namespace corvane
