/*
 * Reads tax types from JSON and writes back the members that have a value. The texts must have the
 * right kind, while id, porcentaje, the date and desglose go through BaseModel's conversions.
 */
#include "records/tipo_impuesto.h"

#include "records/json_read.h"

namespace corvane {

TipoImpuesto TipoImpuesto::fromJson(const Json &json) {
    requireObject(json);
    TipoImpuesto t;
    t.id = readLenientInt(json, {"id"});
    t.descripcion = readString(json, {"descripcion"});
    t.clave = readString(json, {"clave"});
    t.porcentaje = readLenientDouble(json, {"porcentaje"});
    t.nombre = readString(json, {"nombre"});
    t.tipoFactor = readString(json, {"tipo_Factor"});
    t.fechaRegistro = readLenientDate(json, {"fecha_Registro"});
    // readLenientBool returns a plain bool, so desglose is set after every read, even when the key
    // was absent. toJson therefore writes "desglose" for each record that came from fromJson.
    t.desglose = readLenientBool(json, {"desglose"});
    return t;
}

Json TipoImpuesto::toJson() const {
    return withoutNulls({
        {"id", jsonInt(id)},
        {"descripcion", jsonText(descripcion)},
        {"clave", jsonText(clave)},
        {"porcentaje", jsonReal(porcentaje)},
        {"nombre", jsonText(nombre)},
        {"tipo_Factor", jsonText(tipoFactor)},
        {"fecha_Registro", jsonDate(fechaRegistro)},
        {"desglose", jsonBool(desglose)},
    });
}

std::vector<TipoImpuesto> tiposImpuestoFromJson(const QString &text) {
    return readObjectList(parseJsonArray(text), TipoImpuesto::fromJson);
}

} // namespace corvane
