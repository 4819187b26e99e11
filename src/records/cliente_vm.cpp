/*
 * Writes an ERP customer or agent as a flat JSON object. Company and branch are plain integers, so
 * when unset they go out as 0, not null.
 */
#include "records/cliente_vm.h"

#include "records/json_read.h"

namespace corvane {

Json ClienteVM::toJson() const {
    return Json{
        {"empresa_Id", jsonInt(empresaId)},
        {"sucursal_Id", jsonInt(sucursalId)},
        {"clave_Cliente", jsonText(claveCliente)},
        {"no_Cliente", jsonText(noCliente)},
        {"nombre", jsonText(nombre)},
        {"alias", jsonText(alias)},
    };
}

} // namespace corvane
