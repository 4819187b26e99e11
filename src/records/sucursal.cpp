/*
 * Reads branches from platform JSON and writes them back. fromJson settles absence in two ways:
 * optional members stay unset, while the flags become false and nombre and estatus become empty.
 * toJson writes those defaults, so a flag missing from the input goes out as false.
 * sucursalesFromJson first parses its text as an array and then applies fromJson to the elements.
 */
#include "records/sucursal.h"

#include "records/branch_fields.h"
#include "records/json_read.h"

namespace corvane {

Sucursal Sucursal::fromJson(const Json &json) {
    requireObject(json);
    Sucursal s;
    // The branch id goes through BaseModel::toInt, unlike almacen_Id below, which has its own
    // reader.
    s.id = readLenientInt(json, {"id"});
    s.nombre = readString(json, {"nombre"}).value_or(QString());
    s.cp = readString(json, {"cp"});
    s.calle = readString(json, {"calle"});
    s.noExterior = readString(json, {"no_Exterior"});
    s.noInterior = readString(json, {"no_Interior"});
    s.colonia = readString(json, {"colonia"});
    s.poblacion = readString(json, {"poblacion"});
    s.municipio = readString(json, {"municipio"});
    s.ciudad = readString(json, {"ciudad"});
    s.estado = readString(json, {"estado"});
    s.pais = readString(json, {"pais"});
    s.conexion = readString(json, {"conexion"});
    // value_or covers absence alone: a value of the wrong kind throws inside readBool before the
    // default can apply. The same holds for the other flags.
    s.registrarAlmacenVinculado = readBool(json, {"registrar_Almacen_Vinculado"}).value_or(false);
    s.descontarXPrioridad = readBool(json, {"descontar_x_Prioridad"}).value_or(false);
    s.descontarXMayorExistencias = readBool(json, {"descontar_x_Mayor_Existencias"}).value_or(false);
    s.matriz = readBool(json, {"matriz"}).value_or(false);
    s.estatus = readString(json, {"estatus"}).value_or(QString());
    s.fechaRegistro = branch_fields::readDateText(json, {"fecha_Registro"});
    s.desglosarImpuesto = readBool(json, {"desglosar_Impuesto"}).value_or(false);
    s.guardarVentaAlmacen = readBool(json, {"guardar_Venta_Almacen"}).value_or(false);
    // A value of 12.7 is held as 12, so toJson writes 12 as well.
    s.almacenId = branch_fields::readTruncatedInt(json, {"almacen_Id"});
    s.principal = readBool(json, {"principal"}).value_or(false);
    s.comprometer = readBool(json, {"comprometer"}).value_or(false);
    s.zonaHoraria = readString(json, {"zona_Horaria"});
    // Absence leaves the optional unset, while an empty array sets it to an empty list. The two
    // stay distinct in the record.
    const JsonField settings = findField(json, {"configuracion_Sucursal"});
    if (settings) {
        // Tested before readObjectList runs, so the error names the key that was matched and the
        // kind that was expected.
        if (!settings.value->is_array())
            throwWrongKind(settings.key, QStringLiteral("lista"), *settings.value);
        s.configuracionSucursal = readObjectList(*settings.value, ConfiguracionSucursal::fromJson, settings.key);
    }
    return s;
}

Json Sucursal::toJson() const {
    // The flags are plain bools and go in without a helper, so they are written as true or false,
    // never null. The optional members pass through helpers that turn absence into null.
    return Json{
        {"id", jsonInt(id)},
        {"nombre", jsonText(nombre)},
        {"cp", jsonText(cp)},
        {"calle", jsonText(calle)},
        {"no_Exterior", jsonText(noExterior)},
        {"no_Interior", jsonText(noInterior)},
        {"colonia", jsonText(colonia)},
        {"poblacion", jsonText(poblacion)},
        {"municipio", jsonText(municipio)},
        {"ciudad", jsonText(ciudad)},
        {"estado", jsonText(estado)},
        {"pais", jsonText(pais)},
        {"conexion", jsonText(conexion)},
        {"registrar_Almacen_Vinculado", registrarAlmacenVinculado},
        {"descontar_x_Prioridad", descontarXPrioridad},
        {"descontar_x_Mayor_Existencias", descontarXMayorExistencias},
        {"matriz", matriz},
        {"estatus", jsonText(estatus)},
        {"fecha_Registro", jsonDate(fechaRegistro)},
        {"desglosar_Impuesto", desglosarImpuesto},
        {"guardar_Venta_Almacen", guardarVentaAlmacen},
        {"almacen_Id", jsonInt(almacenId)},
        {"principal", principal},
        {"comprometer", comprometer},
        {"zona_Horaria", jsonText(zonaHoraria)},
        {"configuracion_Sucursal", jsonRecords(configuracionSucursal)},
    };
}

std::vector<Sucursal> sucursalesFromJson(const QString &text) {
    return readObjectList(parseJsonArray(text), Sucursal::fromJson);
}

} // namespace corvane
