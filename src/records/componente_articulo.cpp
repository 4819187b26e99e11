/*
 * Converts the components of a package between JSON text and records. Reading parses the array
 * first and then runs `fromJson` on its objects; writing builds the array and then encodes it.
 */
#include "records/componente_articulo.h"

#include "records/json_read.h"

namespace corvane {

// No member gets a fallback: a missing quantity or price stays absent and does not become 0.
ComponenteArticulo ComponenteArticulo::fromJson(const Json &json) {
    requireObject(json);
    ComponenteArticulo c;
    c.id = readLenientInt(json, {"id"});
    c.clave = readString(json, {"clave"});
    c.sku = readString(json, {"sku"});
    c.nombre = readString(json, {"nombre"});
    c.precio = readLenientDouble(json, {"precio"});
    c.existencias = readLenientDouble(json, {"existencias"});
    c.variante = readString(json, {"variante"});
    return c;
}

// What is absent is dropped with its key, so a component read without "precio" is also written
// without it.
Json ComponenteArticulo::toJson() const {
    return withoutNulls({
        {"id", jsonInt(id)},
        {"clave", jsonText(clave)},
        {"sku", jsonText(sku)},
        {"nombre", jsonText(nombre)},
        {"precio", jsonReal(precio)},
        {"existencias", jsonReal(existencias)},
        {"variante", jsonText(variante)},
    });
}

std::vector<ComponenteArticulo> componentesArticuloFromJson(const QString &text) {
    return readObjectList(parseJsonArray(text), ComponenteArticulo::fromJson);
}

QString componentesArticuloToJson(const std::vector<ComponenteArticulo> &componentes) {
    return encodeJson(jsonRecords(componentes));
}

} // namespace corvane
