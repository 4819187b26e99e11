/*
 * Reads one customer address from JSON and writes it back with the same keys. `Cliente` uses this
 * reader for the elements of its address list, so an exception thrown here can surface while a
 * customer is being read.
 */
#include "records/direccion_cliente.h"

#include "records/json_read.h"

namespace corvane {

DireccionCliente DireccionCliente::fromJson(const Json &json) {
    requireObject(json);
    DireccionCliente d;
    d.id = readInt(json, {"id"});
    d.clienteId = readInt(json, {"cliente_Id", "Cliente_Id"});
    // These two texts become empty when missing, and `estatus` does not fall back to "A" as it
    // does for a customer. The address parts below have no fallback: they stay absent and are
    // written as null.
    d.noDireccion = readString(json, {"no_Direccion"}).value_or(QString());
    d.estatus = readString(json, {"estatus"}).value_or(QString());
    d.cp = readString(json, {"cp"});
    d.calle = readString(json, {"calle"});
    d.noExterior = readString(json, {"no_Exterior"});
    d.noInterior = readString(json, {"no_Interior"});
    d.colonia = readString(json, {"colonia"});
    d.poblacion = readString(json, {"poblacion"});
    d.ciudad = readString(json, {"ciudad"});
    d.estado = readString(json, {"estado"});
    d.pais = readString(json, {"pais"});
    d.fechaRegistro = readLenientDate(json, {"fecha_Registro"});
    // The time of reading stands in for a date that is absent or unusable, so the result depends
    // on when the input was read.
    if (!d.fechaRegistro)
        d.fechaRegistro = QDateTime::currentDateTime();
    return d;
}

Json DireccionCliente::toJson() const {
    return Json{
        {"id", jsonInt(id)},
        {"cliente_Id", jsonInt(clienteId)},
        {"no_Direccion", jsonText(noDireccion)},
        {"estatus", jsonText(estatus)},
        {"cp", jsonText(cp)},
        {"calle", jsonText(calle)},
        {"no_Exterior", jsonText(noExterior)},
        {"no_Interior", jsonText(noInterior)},
        {"colonia", jsonText(colonia)},
        {"poblacion", jsonText(poblacion)},
        {"ciudad", jsonText(ciudad)},
        {"estado", jsonText(estado)},
        {"pais", jsonText(pais)},
        {"fecha_Registro", jsonDate(fechaRegistro)},
    };
}

} // namespace corvane
