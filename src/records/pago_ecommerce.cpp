/*
 * Converts platform payments between JSON and records. fromJson first requires an object and then
 * fills a local record, so a throw leaves the caller with no half-filled payment.
 * pagosEcomListFromJson hands it to readObjectList as the reader for the elements. toJson uses the
 * same keys, so a key changed on one side must change on the other.
 */
#include "records/pago_ecommerce.h"

#include "records/json_read.h"

namespace corvane {

PagoEcommerce PagoEcommerce::fromJson(const Json &json) {
    requireObject(json);
    PagoEcommerce p;
    p.noPago = readString(json, {"no_pago"});
    p.ventaId = readInt(json, {"venta_id"});
    p.estatus = readString(json, {"estatus"});
    p.monto = readDouble(json, {"monto"});
    p.tipoPago = readString(json, {"tipo_pago"});
    p.fechaPago = readString(json, {"fecha_pago"});
    p.fechaAprovacion = readString(json, {"fecha_aprovacion"});
    p.descripcion = readString(json, {"descripcion"});
    p.referenciaTransferencia = readString(json, {"referencia_transferencia"});
    p.tipoOperacion = readString(json, {"tipo_operacion"});
    p.metodoPago = readString(json, {"metodo_pago"});
    p.detalleEstatus = readString(json, {"detalle_estatus"});
    // A fee received as the text "12.5" is held as the number 12.5, and toJson then writes from
    // that number, not from the text.
    p.tarifaEcommerce = readLenientDouble(json, {"tarifa_ecommerce"});
    p.costoEnvio = readLenientDouble(json, {"costo_envio"});
    p.moneda = readString(json, {"moneda"});
    return p;
}

Json PagoEcommerce::toJson() const {
    // The list becomes a JSON object because each inner pair starts with a text; one entry of
    // another shape would turn the whole into an array.
    return Json{
        {"no_pago", jsonText(noPago)},
        {"venta_id", jsonInt(ventaId)},
        {"estatus", jsonText(estatus)},
        {"monto", jsonReal(monto)},
        {"tipo_pago", jsonText(tipoPago)},
        {"fecha_pago", jsonText(fechaPago)},
        {"fecha_aprovacion", jsonText(fechaAprovacion)},
        {"descripcion", jsonText(descripcion)},
        {"referencia_transferencia", jsonText(referenciaTransferencia)},
        {"tipo_operacion", jsonText(tipoOperacion)},
        {"metodo_pago", jsonText(metodoPago)},
        {"detalle_estatus", jsonText(detalleEstatus)},
        {"tarifa_ecommerce", jsonReal(tarifaEcommerce)},
        {"costo_envio", jsonReal(costoEnvio)},
        {"moneda", jsonText(moneda)},
    };
}

std::vector<PagoEcommerce> pagosEcomListFromJson(const Json &array) {
    return readObjectList(array, PagoEcommerce::fromJson);
}

} // namespace corvane
