/*
 * Reads article prices from platform JSON and from database rows with one fromJson, since each
 * read names both spellings of its key. Writing is narrower than reading: ids, price list,
 * previous price and date do not survive a round trip.
 */
#include "records/precio_publicacion.h"

#include "records/json_read.h"

namespace corvane {

PrecioPublicacion PrecioPublicacion::fromJson(const Json &json) {
    requireObject(json);
    PrecioPublicacion p;
    p.id = readInt(json, {"id", "ID"});
    p.empresaApiId = readInt(json, {"empresa_api_id", "EMPRESA_API_ID"});
    p.sucursalApiId = readInt(json, {"sucursal_api_id", "SUCURSAL_API_ID"});
    p.claveListaPrecio = readString(json, {"clave_Lista_Precio", "CLAVE_LISTA_PRECIO"});
    p.claveArticulo = readString(json, {"clave_Articulo", "CLAVE_ARTICULO"});
    p.precio = readLenientDouble(json, {"precio", "PRECIO"});
    p.precioAnterior = readLenientDouble(json, {"precio_Anterior", "PRECIO_ANTERIOR"});
    p.fechaActualizacion = readLenientDate(json, {"fecha_Actualizacion", "FECHA_ACTUALIZACION"});
    return p;
}

Json PrecioPublicacion::toJson() const {
    // withoutNulls drops the key of an absent precio, so a missing price is not sent as null or as
    // zero.
    return withoutNulls({
        {"clave_Articulo", jsonText(claveArticulo)},
        {"precio", jsonReal(precio)},
    });
}

std::vector<PrecioPublicacion> preciosPubListFromJson(const Json &array) {
    return readObjectList(array, PrecioPublicacion::fromJson);
}

} // namespace corvane
