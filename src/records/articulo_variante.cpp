/*
 * Maps an article variant between its JSON object and the record, using the same twelve keys in
 * both directions. A list is read by running the single-object reader over its elements.
 */
#include "records/articulo_variante.h"

#include "records/json_read.h"

namespace corvane {

ArticuloVariante ArticuloVariante::fromJson(const Json &json) {
    requireObject(json);
    ArticuloVariante v;
    v.id = readInt(json, {"id"});
    v.articuloId = readInt(json, {"articulo_Id"});
    v.articulopId = readInt(json, {"articulop_Id"});
    v.clave = readString(json, {"clave"});
    v.sku = readString(json, {"sku"});
    // Stock and price go through the lenient reader, while the ids above use the strict one.
    v.existencias = readLenientDouble(json, {"existencias"});
    v.precio = readLenientDouble(json, {"precio"});
    // From here on a missing member gets a fallback, so reading and writing back can add keys: an
    // input with only "id" comes out with "estatus" "A" as well.
    v.nombre = readString(json, {"nombre"}).value_or(QString());
    v.estatus = readString(json, {"estatus"}).value_or(QStringLiteral("A"));
    v.claveProdServ = readString(json, {"clave_Prod_Serv"}).value_or(QString());
    v.noIdentificacion = readString(json, {"no_Identificacion"}).value_or(QString());
    v.claveUnidad = readString(json, {"clave_Unidad"}).value_or(QString());
    return v;
}

// Nulls are dropped, so a variant built in code with only `id` and `precio` set writes just those
// two keys.
Json ArticuloVariante::toJson() const {
    return withoutNulls({
        {"id", jsonInt(id)},
        {"articulo_Id", jsonInt(articuloId)},
        {"articulop_Id", jsonInt(articulopId)},
        {"clave", jsonText(clave)},
        {"sku", jsonText(sku)},
        {"existencias", jsonReal(existencias)},
        {"precio", jsonReal(precio)},
        {"nombre", jsonText(nombre)},
        {"estatus", jsonText(estatus)},
        {"clave_Prod_Serv", jsonText(claveProdServ)},
        {"no_Identificacion", jsonText(noIdentificacion)},
        {"clave_Unidad", jsonText(claveUnidad)},
    });
}

std::vector<ArticuloVariante> variantesListFromJson(const Json &array) {
    return readObjectList(array, ArticuloVariante::fromJson);
}

} // namespace corvane
