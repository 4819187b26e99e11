/*
 * Reads roles strictly from JSON objects, or from the text of an array by way of parseJsonArray,
 * and writes them back.
 */
#include "records/rol.h"

#include "records/json_read.h"

namespace corvane {

Rol Rol::fromJson(const Json &json) {
    requireObject(json);
    Rol r;
    r.id = readInt(json, {"id"});
    r.nombre = readString(json, {"nombre"});
    r.fechaRegistro = readString(json, {"fecha_Registro"});
    r.tipoRol = readString(json, {"tipo_Rol"});
    // An absent estatus stays unset and so remains distinct from false.
    r.estatus = readBool(json, {"estatus"});
    return r;
}

Json Rol::toJson() const {
    // A role with just id and nombre set goes out with these two keys alone.
    return withoutNulls({
        {"id", jsonInt(id)},
        {"nombre", jsonText(nombre)},
        {"fecha_Registro", jsonText(fechaRegistro)},
        {"estatus", jsonBool(estatus)},
        {"tipo_Rol", jsonText(tipoRol)},
    });
}

std::vector<Rol> rolesFromJson(const QString &text) {
    return readObjectList(parseJsonArray(text), Rol::fromJson);
}

} // namespace corvane
