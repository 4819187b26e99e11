/*
 * Converts a company row between JSON and the struct. Reading accepts several spellings of a key,
 * while writing uses one spelling that reading also accepts, so the written members can be read
 * back. The token and its expiry are read but not written, so a row that passes through both
 * directions loses them.
 */
#include "store/firebird/empresa.h"

#include "records/json_read.h"

namespace corvane {

Empresa Empresa::fromJson(const Json &json) {
    requireObject(json);
    Empresa e;
    e.id = readInt(json, {"Id", "id", "ID"});
    e.empresaApiId = readInt(json, {"empresa_api_id", "EMPRESA_API_ID"});
    e.sucursalApiId = readInt(json, {"sucursal_api_id", "SUCURSAL_API_ID"});
    e.nombre = readString(json, {"nombre", "NOMBRE"});
    e.usuario = readString(json, {"usuario", "USUARIO"});
    e.password = readString(json, {"password", "PASSWORD"});
    e.erp = readString(json, {"erp", "ERP"});
    e.sucursal = readString(json, {"sucursal", "SUCURSAL"});
    e.fechaUltimaSincro = readLenientDate(json, {"fecha_Ultima_Sincro", "fechaUltimaSincro", "FECHA_ULTIMA_SINCRO"});
    e.token = readString(json, {"token", "TOKEN"});
    e.fechaExpira = readLenientDate(json, {"fecha_Expira", "fechaExpira", "FECHA_EXPIRA"});
    // The flag has no absent state in the struct: a missing key becomes false, and toJson then
    // writes that false explicitly.
    e.sincronizaArticulos = readBool(json, {"sincroniza_articulos", "sincronizaArticulos"}).value_or(false);
    return e;
}

Json Empresa::toJson() const {
    Json object = Json::object();
    object["Id"] = jsonInt(id);
    object["empresa_api_id"] = jsonInt(empresaApiId);
    object["sucursal_api_id"] = jsonInt(sucursalApiId);
    object["nombre"] = jsonText(nombre);
    object["usuario"] = jsonText(usuario);
    object["password"] = jsonText(password);
    object["erp"] = jsonText(erp);
    object["sucursal"] = jsonText(sucursal);
    object["fecha_Ultima_Sincro"] = jsonDate(fechaUltimaSincro);
    object["sincroniza_articulos"] = sincronizaArticulos;
    // Absent optionals are dropped here rather than sent as null; a row with only an id of 7 gives
    // "Id" 7 and "sincroniza_articulos" false.
    return withoutNulls(std::move(object));
}

std::vector<Empresa> empresasListFromJson(const Json &array) {
    return readObjectList(array, &Empresa::fromJson);
}

} // namespace corvane
