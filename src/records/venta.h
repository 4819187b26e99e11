#pragma once

#include "records/cliente.h"
#include "records/direccion_cliente.h"
#include "records/documento_folios_origen.h"
#include "records/envio.h"
#include "records/pago_ecommerce.h"
#include "records/venta_detalle.h"

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// An online order of the platform with its lines, folio links, payments, shipments,
// customer and address. Read from platform answers and from Firebird rows (upper-case
// twins of the keys those rows carry), built from SQLite rows.
struct Venta {
    // The platform's id of the order ("id", then "ID", then "API_ID").
    std::optional<qint64> id{};
    // The platform's own branch field of the order.
    std::optional<qint64> sucursalId{};
    // Read from "direccionId", written as "direccion_Id".
    std::optional<qint64> direccionId{};
    // The order number.
    QString noOrden{};
    std::optional<QString> moneda{};
    // Discount of the whole order; the order amounts also accept numeric text.
    std::optional<double> descuentoImporte{};
    // The platform's one-letter status: "F" invoiced, "T" finished, "P" pending,
    // "C" cancelled (either letter case).
    std::optional<QString> estatus{};
    std::optional<double> importeTotalImpuestos{};
    std::optional<QString> metodoPago{};
    std::optional<QString> claveEnvio{};
    std::optional<QString> formaDePago{};
    // When the order was placed.
    std::optional<QDateTime> fechaOrden{};
    std::optional<QString> descripcion{};
    std::optional<double> importeTotal{};
    // Warehouse.
    std::optional<qint64> almacenId{};
    std::optional<QString> almacenMarketplace{};
    // The platform's sale folio.
    std::optional<QString> folio{};
    std::optional<QDateTime> fechaRegistro{};
    std::vector<VentaDetalle> ventaDetalles{};
    std::vector<DocumentoFoliosOrigen> documentoFoliosOrigen{};
    std::vector<PagoEcommerce> pagoEcommerce{};
    std::vector<Envio> envios{};
    std::optional<Cliente> cliente{};
    std::optional<DireccionCliente> direccionCliente{};
    std::optional<QDateTime> fechaOrdenActualizacion{};
    std::optional<QDateTime> fechaPago{};
    // The customer's tax id.
    std::optional<QString> rfcCliente{};
    std::optional<QString> nombreCliente{};
    std::optional<double> impuestos{};
    std::optional<qint64> clienteId{};
    std::optional<qint64> documentoOrigenId{};
    std::optional<QString> tipoDocumento{};
    std::optional<QString> folioVenta{};

    // Read, never written.

    // Company and branch under which the local stores keep the sale.
    std::optional<qint64> empresaApiId{};
    std::optional<qint64> sucursalApiId{};
    // The ERP folio linked to the sale (lower-case key only).
    std::optional<QString> folioErp{};
    // "S" when the sale counts as registered in the ERP (lower-case key only, so a Firebird
    // row's "REGISTRADO" does not reach it).
    std::optional<QString> registrado{};

    // Throws JsonReadError for a member of the wrong kind, a list key holding anything but
    // a list or the text "[]", a list element or record that is not an object. An amount
    // text that is not a number and a date text that does not parse give an absent member.
    static Venta fromJson(const Json &json);
    // Keys in wire order, nulls dropped; the four local members are not written.
    Json toJson() const;
    // A copy stamped with the given company and branch, and with `id` when one is given
    // (else the sale's own); lines, customer and address copied with their own copies.
    Venta copyWith(std::optional<qint64> empresaApiId, std::optional<qint64> sucursalApiId,
                   std::optional<qint64> id = std::nullopt) const;
};

// One sale per element, in order; every element must be an object.
std::vector<Venta> ventasListFromJson(const Json &array);

} // namespace corvane
