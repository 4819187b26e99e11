#include "records/existencia_publicacion.h"

#include "records/json_read.h"

namespace corvane {

ExistenciaPublicacion ExistenciaPublicacion::fromJson(const Json &json) {
    requireObject(json);
    ExistenciaPublicacion e;
    e.id = readInt(json, {"Id", "id", "ID"});
    e.empresaApiId = readInt(json, {"empresa_api_id", "EMPRESA_API_ID"});
    e.sucursalApiId = readInt(json, {"sucursal_api_id", "SUCURSAL_API_ID"});
    e.claveAlmacenOrigen = readString(json, {"_clave_Almacen", "_CLAVE_ALMACEN"});
    e.claveAlmacen = readString(json, {"clave_Almacen", "CLAVE_ALMACEN"});
    e.claveArticulo = readString(json, {"clave_Articulo", "CLAVE_ARTICULO"});
    e.existencia = readLenientDouble(json, {"existencia", "EXISTENCIA"}).value_or(0.0);
    e.existAnterior = readLenientDouble(json, {"exist_Anterior", "EXIST_ANTERIOR"}).value_or(0.0);
    // A stock entry keeps no update time, but the value is still checked like the price
    // entry's (an epoch out of range fails the read).
    readLenientDate(json, {"fecha_Actualizacion", "FECHA_ACTUALIZACION"});
    return e;
}

Json ExistenciaPublicacion::toJson() const {
    return withoutNulls({
        {"clave_Articulo", jsonText(claveArticulo)},
        {"existencia", jsonReal(existencia)},
    });
}

std::vector<ExistenciaPublicacion> existenciasPubListFromJson(const Json &array) {
    return readObjectList(array, ExistenciaPublicacion::fromJson);
}

} // namespace corvane
