/*
 * Reads, writes and copies one line of an order, with its embedded article handed on to the
 * Articulo type. Venta uses the reader and the copy for its own lines, so a change in what is
 * accepted or carried over here shows in whole sales.
 */
#include "records/venta_detalle.h"

#include "records/json_read.h"

namespace corvane {

VentaDetalle VentaDetalle::fromJson(const Json &json) {
    requireObject(json);
    VentaDetalle d;
    d.id = readInt(json, {"id"});
    d.articuloId = readInt(json, {"articulo_Id"});
    d.noDetalle = readString(json, {"no_Detalle"});
    d.posicion = readInt(json, {"posicion"});
    // Strict reading, unlike the sale's own amounts: a quantity sent as the text "2" throws here
    // instead of being converted.
    d.cantidad = readDouble(json, {"cantidad"});
    d.claveUnidad = readString(json, {"clave_Unidad"});
    d.precioUnitario = readDouble(json, {"precio_Unitario"});
    d.descuentoTotal = readDouble(json, {"descuento_Total"});
    d.precioTotal = readDouble(json, {"precio_Total"});
    d.impuestoTotal = readDouble(json, {"impuesto_Total"});
    d.estatus = readString(json, {"estatus"});
    d.claveArticulo = readString(json, {"clave_Articulo"});
    d.claveVariante = readString(json, {"clave_Variante"});
    d.articulo = readObjectMember(json, {"articulo"}, Articulo::fromJson);
    // The date is lenient: a text that does not parse leaves the member absent and the line is
    // still read.
    d.fechaRegistro = readLenientDate(json, {"fecha_Registro"});
    d.ventaId = readInt(json, {"venta_Id"});
    // A missing flag counts as an ordinary line, not a shipping charge.
    d.isArtEnvio = readBool(json, {"is_Art_Envio"}).value_or(false);
    d.nombreArticulo = readString(json, {"nombre_Articulo"}).value_or(QString());
    return d;
}

// The shipping flag is a plain bool, so it is written even when false; absent optionals become
// nulls and are dropped.
Json VentaDetalle::toJson() const {
    return withoutNulls({
        {"id", jsonInt(id)},
        {"articulo_Id", jsonInt(articuloId)},
        {"no_Detalle", jsonText(noDetalle)},
        {"posicion", jsonInt(posicion)},
        {"cantidad", jsonReal(cantidad)},
        {"clave_Unidad", jsonText(claveUnidad)},
        {"precio_Unitario", jsonReal(precioUnitario)},
        {"descuento_Total", jsonReal(descuentoTotal)},
        {"precio_Total", jsonReal(precioTotal)},
        {"impuesto_Total", jsonReal(impuestoTotal)},
        {"estatus", jsonText(estatus)},
        {"clave_Articulo", jsonText(claveArticulo)},
        {"clave_Variante", jsonText(claveVariante)},
        {"articulo", jsonRecord(articulo)},
        {"fecha_Registro", jsonDate(fechaRegistro)},
        {"venta_Id", jsonInt(ventaId)},
        {"is_Art_Envio", isArtEnvio},
        {"nombre_Articulo", jsonText(nombreArticulo)},
    });
}

// Only the article needs a second step, since the plain copy is complete for the other members.
// The guard keeps an empty optional from being dereferenced.
VentaDetalle VentaDetalle::copyWith() const {
    VentaDetalle copy = *this;
    if (articulo)
        copy.articulo = articulo->copyWith({});
    return copy;
}

std::vector<VentaDetalle> ventasDetallesListFromJson(const Json &array) {
    return readObjectList(array, VentaDetalle::fromJson);
}

} // namespace corvane
