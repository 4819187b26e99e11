/*
 * Reads and writes article images as JSON, singly or as a list. The ids stay empty when missing
 * and are then not written, but the texts are filled in on reading, so a record that was read
 * writes more keys than one built in code with the same values.
 */
#include "records/imagen.h"

#include "records/json_read.h"

namespace corvane {

Imagen Imagen::fromJson(const Json &json) {
    requireObject(json);
    Imagen i;
    i.id = readInt(json, {"id"});
    i.articuloId = readInt(json, {"articulo_Id"});
    i.articuloVarianteId = readInt(json, {"articulo_Variante_Id"});
    i.empresaId = readInt(json, {"empresa_Id"});
    i.sucursalId = readInt(json, {"sucursal_Id"});
    // The default makes the member present, so toJson writes it: {"id":5} read and written again
    // also carries "clave_Articulo", "clave_Variante", "clave_Imagen" and "urlImagen", each as "".
    i.claveArticulo = readString(json, {"clave_Articulo"}).value_or(QString());
    i.claveVariante = readString(json, {"clave_Variante"}).value_or(QString());
    i.claveImagen = readString(json, {"clave_Imagen"}).value_or(QString());
    i.urlImagen = readString(json, {"urlImagen"}).value_or(QString());
    return i;
}

Json Imagen::toJson() const {
    // Branch before company, unlike the reader.
    return withoutNulls({
        {"id", jsonInt(id)},
        {"articulo_Id", jsonInt(articuloId)},
        {"articulo_Variante_Id", jsonInt(articuloVarianteId)},
        {"sucursal_Id", jsonInt(sucursalId)},
        {"empresa_Id", jsonInt(empresaId)},
        {"clave_Articulo", jsonText(claveArticulo)},
        {"clave_Variante", jsonText(claveVariante)},
        {"clave_Imagen", jsonText(claveImagen)},
        {"urlImagen", jsonText(urlImagen)},
    });
}

std::vector<Imagen> ListImagenFromJson(const Json &array) {
    return readObjectList(array, Imagen::fromJson);
}

} // namespace corvane
