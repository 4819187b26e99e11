/*
 * Converts the taxes of an article between JSON and a struct, from decoded values or from text.
 * Every member is read strictly and stays empty when its key is missing or null. An empty id is
 * dropped on writing, and that absence is what asks the platform for a new assignment.
 */
#include "records/impuesto_articulo.h"

#include "records/json_read.h"

namespace corvane {

ImpuestoArticulo ImpuestoArticulo::fromJson(const Json &json) {
    requireObject(json);
    ImpuestoArticulo i;
    i.id = readInt(json, {"id"});
    i.articuloId = readInt(json, {"articulo_Id"});
    i.tipoImpuestosId = readInt(json, {"tipo_Impuestos_Id"});
    i.fechaRegistro = readString(json, {"fecha_Registro"});
    i.nombreImpuesto = readString(json, {"nombre_Impuesto"});
    i.descripcion = readString(json, {"descripcion"});
    i.clave = readString(json, {"clave"});
    // Takes 16 as well as 16.0, but the text "16" throws; either number is written back as 16.0.
    i.porcentaje = readDouble(json, {"porcentaje"});
    i.tipoFactor = readString(json, {"tipo_Factor"});
    return i;
}

Json ImpuestoArticulo::toJson() const {
    return withoutNulls({
        {"id", jsonInt(id)},
        {"articulo_Id", jsonInt(articuloId)},
        {"tipo_Impuestos_Id", jsonInt(tipoImpuestosId)},
        {"fecha_Registro", jsonText(fechaRegistro)},
        {"nombre_Impuesto", jsonText(nombreImpuesto)},
        {"descripcion", jsonText(descripcion)},
        {"clave", jsonText(clave)},
        {"porcentaje", jsonReal(porcentaje)},
        {"tipo_Factor", jsonText(tipoFactor)},
    });
}

std::vector<ImpuestoArticulo> impuestoArticuloListFromJson(const Json &array) {
    return readObjectList(array, ImpuestoArticulo::fromJson);
}

ImpuestoArticulo impuestoArticuloFromJson(const QString &text) {
    return ImpuestoArticulo::fromJson(parseJsonObject(text));
}

// Throws JsonWriteError when porcentaje is infinite or not a number, with 'porcentaje' named in
// the message.
QString impuestoArticuloToJson(const ImpuestoArticulo &impuesto) {
    return encodeJson(impuesto.toJson());
}

} // namespace corvane
