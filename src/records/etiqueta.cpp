/*
 * Moves catalogue tags between JSON and a struct, from a decoded object, a decoded list or plain
 * text. The numeric ids are read leniently and the texts strictly, so a text member of another
 * kind throws. The text functions only add parsing or encoding around the same reader and writer.
 */
#include "records/etiqueta.h"

#include "records/json_read.h"

namespace corvane {

Etiqueta Etiqueta::fromJson(const Json &json) {
    requireObject(json);
    Etiqueta e;
    e.id = readLenientInt(json, {"id"});
    e.sucursalId = readLenientInt(json, {"sucursal_Id"});
    e.claveEtiqueta = readString(json, {"clave_Etiqueta"});
    e.nombre = readString(json, {"nombre"});
    e.slug = readString(json, {"slug"});
    e.descripcion = readString(json, {"descripcion"});
    e.padre = readString(json, {"padre"});
    // The first key with a value other than null wins: a null "empresa_Api_Id" beside
    // "empresa_api_id" 4 reads as 4. The writer uses the second spelling.
    e.empresaApiId = readLenientInt(json, {"empresa_Api_Id", "empresa_api_id"});
    e.sucursalApiId = readLenientInt(json, {"sucursal_Api_Id", "sucursal_api_id"});
    return e;
}

Json Etiqueta::toJson() const {
    return withoutNulls({
        {"id", jsonInt(id)},
        {"sucursal_Id", jsonInt(sucursalId)},
        {"clave_Etiqueta", jsonText(claveEtiqueta)},
        {"nombre", jsonText(nombre)},
        {"slug", jsonText(slug)},
        {"descripcion", jsonText(descripcion)},
        {"empresa_api_id", jsonInt(empresaApiId)},
        {"sucursal_api_id", jsonInt(sucursalApiId)},
    });
}

std::vector<Etiqueta> listEtiquetasFromJson(const Json &array) {
    return readObjectList(array, Etiqueta::fromJson);
}

Etiqueta etiquetaFromJson(const QString &text) {
    return Etiqueta::fromJson(parseJsonObject(text));
}

QString etiquetaToJson(const Etiqueta &etiqueta) {
    return encodeJson(etiqueta.toJson());
}

} // namespace corvane
