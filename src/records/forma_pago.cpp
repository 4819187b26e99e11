/*
 * Writes a payment form as a JSON object with a fixed set of keys.
 */
#include "records/forma_pago.h"

#include "records/json_read.h"

namespace corvane {

Json FormaPago::toJson() const {
    // The members are plain texts, so an unset one goes out as "" and there are no nulls to drop.
    return Json{
        {"ClaveSAT", jsonText(claveSAT)},
        {"Clave", jsonText(clave)},
        {"Nombre", jsonText(nombre)},
        {"Estatus", jsonText(estatus)},
    };
}

} // namespace corvane
