/*
 * Converts categories between JSON and the record, as single objects, lists or text. Reading
 * leaves an absent member absent; the fallbacks come in only on writing, so code that holds a
 * freshly read category can still tell what the input lacked. The text functions wrap the object
 * ones: parse then `fromJson`, or `toJson` then encode.
 */
#include "records/categoria.h"

#include "records/json_read.h"

namespace corvane {

Categoria Categoria::fromJson(const Json &json) {
    requireObject(json);
    Categoria c;
    // The numbers, dates and truth values of a category use the lenient readers; its texts and
    // text lists use the plain ones.
    c.id = readLenientInt(json, {"id"});
    c.sucursalId = readLenientInt(json, {"sucursal_Id"});
    c.categoriaPadreId = readLenientInt(json, {"categoria_Padre_Id"});
    c.claveCategoria = readString(json, {"clave_Categoria"});
    c.claveCategoriaPadre = readString(json, {"clave_Categoria_Padre"});
    c.nombre = readString(json, {"nombre"});
    c.estatus = readString(json, {"estatus"});
    c.tipoCategoria = readString(json, {"tipo_Categoria"});
    c.tienda = readString(json, {"tienda"});
    c.claveSat = readString(json, {"clave_Sat"});
    c.fechaCreacion = readLenientDate(json, {"fecha_Creacion"});
    c.fechaBaja = readLenientDate(json, {"fecha_Baja"});
    c.publicado = readLenientBool(json, {"publicado"});
    c.padre = readString(json, {"padre"});
    c.catalogDomain = readString(json, {"catalog_Domain"});
    c.compatibleDomain = readString(json, {"compatible_Domain"});
    c.compatibilidadRequerido = readLenientBool(json, {"compatibilidad_Requerido"});
    c.currency = readStringList(json, {"currency"});
    c.subCategoria = readStringList(json, {"sub_Categoria"});
    // Either spelling is accepted for these two ids. `toJson` leaves both out, so a category that
    // is written and read back loses its local company and branch.
    c.empresaApiId = readLenientInt(json, {"empresa_api_id", "empresaApiId"});
    c.sucursalApiId = readLenientInt(json, {"sucursal_api_id", "sucursalApiId"});
    return c;
}

// Fallbacks are put in before nulls are dropped, so their keys survive: a category holding only
// `nombre` also writes "categoria_Padre_Id" 0, "estatus" "A", "tipo_Categoria" "P", "tienda"
// "undefined" and "publicado" true. A stored false in `publicado` is kept, since only absence
// turns into true. The second argument names the key that stays even when null.
Json Categoria::toJson() const {
    return withoutNulls(
        {
            {"id", jsonInt(id)},
            {"sucursal_Id", jsonInt(sucursalId)},
            {"categoria_Padre_Id", jsonInt(categoriaPadreId.value_or(0))},
            {"clave_Categoria", jsonText(claveCategoria)},
            {"clave_Categoria_Padre", jsonText(claveCategoriaPadre.value_or(QString()))},
            {"nombre", jsonText(nombre)},
            {"estatus", jsonText(estatus.value_or(QStringLiteral("A")))},
            {"tipo_Categoria", jsonText(tipoCategoria.value_or(QStringLiteral("P")))},
            {"tienda", jsonText(tienda.value_or(QStringLiteral("undefined")))},
            {"clave_Sat", jsonText(claveSat)},
            {"fecha_Creacion", jsonDate(fechaCreacion)},
            {"fecha_Baja", jsonDate(fechaBaja)},
            {"publicado", jsonBool(publicado.value_or(true))},
            {"padre", jsonText(padre)},
            {"catalog_Domain", jsonText(catalogDomain)},
            {"compatible_Domain", jsonText(compatibleDomain)},
            {"compatibilidad_Requerido", jsonBool(compatibilidadRequerido)},
            {"currency", jsonTextList(currency)},
            {"sub_Categoria", jsonTextList(subCategoria)},
        },
        {"clave_Sat"});
}

std::vector<Categoria> listCategoriasFromJson(const Json &array) {
    return readObjectList(array, Categoria::fromJson);
}

Categoria categoriaFromJson(const QString &text) {
    return Categoria::fromJson(parseJsonObject(text));
}

// The text carries the writer's fallbacks, so reading it again with `categoriaFromJson` gives
// `estatus` "A" where the original had none.
QString categoriaToJson(const Categoria &categoria) {
    return encodeJson(categoria.toJson());
}

} // namespace corvane
