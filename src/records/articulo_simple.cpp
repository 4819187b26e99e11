/*
 * Turns one price-and-stock push into JSON text in two steps: the record builds its object, then
 * the free function encodes that object.
 */
#include "records/articulo_simple.h"

#include "records/json_read.h"

namespace corvane {

// The two flags are plain bools, so they go out even when false; an optional that is absent drops
// out with its key.
Json ArticuloSimple::toJson() const {
    return withoutNulls({
        {"Empresa_Id", jsonInt(empresaId)},
        {"Sucursal_Id", jsonInt(sucursalId)},
        {"Clave", jsonText(clave)},
        {"Sku", jsonText(sku)},
        {"Nombre", jsonText(nombre)},
        {"Existencias", jsonReal(existencias)},
        {"Precio", jsonReal(precio)},
        {"Costo_Unidad", jsonReal(costoUnidad)},
        {"Diferencia_Existencia", jsonBool(diferenciaExistencia)},
        {"Diferencia_Precio", jsonBool(diferenciaPrecio)},
        {"ExistenciaPublicaciones", jsonRecords(existenciaPublicaciones)},
        {"PreciosPublicacion", jsonRecords(preciosPublicacion)},
    });
}

QString articuloSimpleToJson(const ArticuloSimple &articulo) {
    return encodeJson(articulo.toJson());
}

} // namespace corvane
