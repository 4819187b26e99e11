/*
 * Reads and writes an article's alternative keys as objects of two texts, singly or read as a
 * list.
 */
#include "records/clave_publicacion.h"

#include "records/json_read.h"

namespace corvane {

ClavePublicacion ClavePublicacion::fromJson(const Json &json) {
    requireObject(json);
    ClavePublicacion c;
    // After a read both texts are set; only a record built in code can hold an absent one, which
    // `toJson` leaves out.
    c.nombreClave = readString(json, {"nombreClave"}).value_or(QString());
    c.clave = readString(json, {"clave"}).value_or(QString());
    return c;
}

Json ClavePublicacion::toJson() const {
    return withoutNulls({
        {"nombreClave", jsonText(nombreClave)},
        {"clave", jsonText(clave)},
    });
}

std::vector<ClavePublicacion> clavesPubListFromJson(const Json &array) {
    return readObjectList(array, ClavePublicacion::fromJson);
}

} // namespace corvane
