/*
 * Turns the JSON of an online order into a Venta and back. Reading starts with the sale's own
 * members and hands lines, folio links, payments, shipments, customer and address to the fromJson
 * of their own types; writing mirrors this through jsonRecord and jsonRecords. Where a member has
 * several key spellings, reading takes any of them, while writing uses one fixed key. The copy
 * stamps a sale with company and branch and rebuilds its nested records, leaving the source
 * untouched.
 */
#include "records/venta.h"

#include "records/json_read.h"

namespace corvane {

namespace {

// A list member of a sale: absent, null or the exact text "[]" give an empty list; any other
// value must be a list of objects.
template <typename Reader>
auto readSaleList(const Json &json, std::string_view key, Reader &&reader)
    -> std::vector<std::decay_t<decltype(reader(json))>> {
    const JsonField field = findField(json, {key});
    if (!field)
        return {};
    // The kind is tested first because a string reference can be taken only from a string value.
    // The match is exact: "[ ]" or an empty text falls through to the array test below and is
    // refused as the wrong kind.
    if (field.value->is_string() && field.value->get_ref<const std::string &>() == "[]")
        return {};
    if (!field.value->is_array())
        throwWrongKind(field.key, QStringLiteral("lista"), *field.value);
    return readObjectList(*field.value, reader, field.key);
}

} // namespace

// Rejects a non-object before any lookup, then fills a fresh Venta, so a throw halfway leaves the
// caller no half-read sale. A key list names alternatives for one member: a Firebird row with
// "FOLIO" and a platform answer with "folio" both fill `folio`.
Venta Venta::fromJson(const Json &json) {
    requireObject(json);
    Venta v;
    v.id = readInt(json, {"id", "ID", "API_ID"});
    v.sucursalId = readInt(json, {"sucursal_Id", "SUCURSAL_ID"});
    v.direccionId = readInt(json, {"direccionId"});
    // The order number is a plain QString, not an optional, so an absent one becomes an empty text
    // here.
    v.noOrden = readString(json, {"no_Orden", "NO_ORDEN"}).value_or(QString());
    v.moneda = readString(json, {"moneda"});
    v.descuentoImporte = readLenientDouble(json, {"descuento_Importe", "DESCUENTO_IMPORTE"});
    v.estatus = readString(json, {"estatus", "ESTATUS"});
    v.importeTotalImpuestos = readLenientDouble(json, {"importe_Total_Impuestos"});
    v.metodoPago = readString(json, {"metodo_Pago"});
    v.claveEnvio = readString(json, {"clave_Envio"});
    v.formaDePago = readString(json, {"forma_De_Pago"});
    v.fechaOrden = readLenientDate(json, {"fecha_Orden", "FECHA_ORDEN"});
    v.descripcion = readString(json, {"descripcion"});
    v.importeTotal = readLenientDouble(json, {"importe_Total", "IMPORTE_TOTAL"});
    v.almacenId = readInt(json, {"almacen_Id"});
    v.almacenMarketplace = readString(json, {"almacen_Marketplace"});
    v.folio = readString(json, {"folio", "FOLIO"});
    v.fechaRegistro = readLenientDate(json, {"fecha_Registro", "FECHA_REGISTRO"});
    // The four lists go through readSaleList to accept the text "[]"; the single records further
    // down have no such form.
    v.ventaDetalles = readSaleList(json, "venta_Detalles", VentaDetalle::fromJson);
    v.documentoFoliosOrigen = readSaleList(json, "documento_FoliosOrigen", DocumentoFoliosOrigen::fromJson);
    v.pagoEcommerce = readSaleList(json, "pago_Ecommerce", PagoEcommerce::fromJson);
    v.envios = readSaleList(json, "envios", Envio::fromJson);
    v.cliente = readObjectMember(json, {"cliente"}, Cliente::fromJson);
    v.direccionCliente = readObjectMember(json, {"direccion_Cliente"}, DireccionCliente::fromJson);
    v.fechaOrdenActualizacion = readLenientDate(json, {"fecha_Orden_Actualizacion"});
    v.fechaPago = readLenientDate(json, {"fecha_Pago"});
    v.rfcCliente = readString(json, {"rfc_Cliente"});
    v.nombreCliente = readString(json, {"nombre_Cliente"});
    v.impuestos = readLenientDouble(json, {"impuestos"});
    v.clienteId = readInt(json, {"cliente_Id"});
    v.documentoOrigenId = readInt(json, {"documento_origen_id"});
    v.tipoDocumento = readString(json, {"tipo_Documento"});
    v.folioVenta = readString(json, {"folio_Venta"});
    v.empresaApiId = readInt(json, {"empresa_Api_Id", "EMPRESA_API_ID"});
    v.sucursalApiId = readInt(json, {"sucursal_Api_Id", "SUCURSAL_API_ID"});
    v.folioErp = readString(json, {"folio_Erp"});
    v.registrado = readString(json, {"registrado"});
    return v;
}

// Each helper turns an absent member into a null that withoutNulls then drops. Alternative
// spellings are not kept: a sale read with "ID" 7 is written with "id" 7. A new member needs its
// entry both here and in fromJson.
Json Venta::toJson() const {
    return withoutNulls({
        {"id", jsonInt(id)},
        {"sucursal_Id", jsonInt(sucursalId)},
        {"direccion_Id", jsonInt(direccionId)},
        {"no_Orden", jsonText(noOrden)},
        {"moneda", jsonText(moneda)},
        {"descuento_Importe", jsonReal(descuentoImporte)},
        {"estatus", jsonText(estatus)},
        {"importe_Total_Impuestos", jsonReal(importeTotalImpuestos)},
        {"metodo_Pago", jsonText(metodoPago)},
        {"clave_Envio", jsonText(claveEnvio)},
        {"forma_De_Pago", jsonText(formaDePago)},
        {"fecha_Orden", jsonDate(fechaOrden)},
        {"descripcion", jsonText(descripcion)},
        {"importe_Total", jsonReal(importeTotal)},
        {"almacen_Id", jsonInt(almacenId)},
        {"almacen_Marketplace", jsonText(almacenMarketplace)},
        {"folio", jsonText(folio)},
        {"fecha_Registro", jsonDate(fechaRegistro)},
        {"venta_Detalles", jsonRecords(ventaDetalles)},
        {"documento_FoliosOrigen", jsonRecords(documentoFoliosOrigen)},
        {"pago_Ecommerce", jsonRecords(pagoEcommerce)},
        {"envios", jsonRecords(envios)},
        {"cliente", jsonRecord(cliente)},
        {"direccion_Cliente", jsonRecord(direccionCliente)},
        {"fecha_Orden_Actualizacion", jsonDate(fechaOrdenActualizacion)},
        {"fecha_Pago", jsonDate(fechaPago)},
        {"rfc_Cliente", jsonText(rfcCliente)},
        {"nombre_Cliente", jsonText(nombreCliente)},
        {"impuestos", jsonReal(impuestos)},
        {"cliente_Id", jsonInt(clienteId)},
        {"documento_origen_id", jsonInt(documentoOrigenId)},
        {"tipo_Documento", jsonText(tipoDocumento)},
        {"folio_Venta", jsonText(folioVenta)},
    });
}

// Company and branch are overwritten even when the argument is empty, so passing none clears them,
// whereas an empty id keeps the old one. For a sale with id 5, copyWith(1, 2) keeps 5 and
// copyWith(1, 2, 9) gives 9.
Venta Venta::copyWith(std::optional<qint64> newEmpresaApiId, std::optional<qint64> newSucursalApiId,
                      std::optional<qint64> newId) const {
    Venta copy = *this;
    copy.empresaApiId = newEmpresaApiId;
    copy.sucursalApiId = newSucursalApiId;
    if (newId)
        copy.id = newId;
    // The plain copy above already holds the lines; this pass replaces each in place with its own
    // copyWith result, which may carry less, as the embedded article does. The reference is needed
    // for the change to land in the vector.
    for (VentaDetalle &line : copy.ventaDetalles)
        line = line.copyWith();
    // An empty optional must not be dereferenced, so a sale without a customer keeps none.
    if (cliente)
        copy.cliente = cliente->copyWith();
    if (direccionCliente)
        copy.direccionCliente = direccionCliente->copyWith();
    return copy;
}

// Each element goes through Venta::fromJson, so alternative keys and the "[]" list form work here
// too.
std::vector<Venta> ventasListFromJson(const Json &array) {
    return readObjectList(array, Venta::fromJson);
}

} // namespace corvane
