/*
 * Writes a pick-list item as a JSON object with upper-case keys.
 */
#include "records/catalogo.h"

#include "records/json_read.h"

namespace corvane {

Json Catalogo::toJson() const {
    return withoutNulls({
        {"ID", jsonText(id)},
        {"NOMBRE", jsonText(nombre)},
    });
}

} // namespace corvane
