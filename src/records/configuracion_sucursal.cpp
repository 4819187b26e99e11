/*
 * Maps one branch setting between JSON and the record. The ids and the date go through the readers
 * of `branch_fields`, the other members through the shared ones.
 */
#include "records/configuracion_sucursal.h"

#include "records/branch_fields.h"
#include "records/json_read.h"

namespace corvane {

ConfiguracionSucursal ConfiguracionSucursal::fromJson(const Json &json) {
    requireObject(json);
    ConfiguracionSucursal c;
    // The cut goes toward zero: 12.9 gives 12, and -0.5 gives 0, the same as a missing id.
    c.id = branch_fields::readTruncatedInt(json, {"id"}).value_or(0);
    c.sucursalId = branch_fields::readTruncatedInt(json, {"sucursal_Id"}).value_or(0);
    c.nombre = readString(json, {"nombre"}).value_or(QString());
    // `valor` has no fallback, unlike `nombre`, so a setting without a value can be told from one
    // whose value is empty.
    c.valor = readString(json, {"valor"});
    c.esVisible = readBool(json, {"es_Visible"}).value_or(false);
    c.descripcion = readString(json, {"descripcion"});
    c.fechaRegistro = branch_fields::readDateText(json, {"fecha_Registro"});
    return c;
}

Json ConfiguracionSucursal::toJson() const {
    return Json{
        {"id", jsonInt(id)},
        {"sucursal_Id", jsonInt(sucursalId)},
        {"nombre", jsonText(nombre)},
        {"valor", jsonText(valor)},
        {"es_Visible", esVisible},
        {"descripcion", jsonText(descripcion)},
        {"fecha_Registro", jsonDate(fechaRegistro)},
    };
}

} // namespace corvane
