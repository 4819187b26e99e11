/*
 * Reads a customer with its nested addresses from JSON and writes it back. Each address goes
 * through `DireccionCliente::fromJson`, so that record's fallbacks and failures apply here too.
 */
#include "records/cliente.h"

#include "records/json_read.h"

namespace corvane {

Cliente Cliente::fromJson(const Json &json) {
    requireObject(json);
    Cliente c;
    c.id = readInt(json, {"id"});
    // Writing uses only the first spelling, so a value read from "Empresa_Id" goes out as
    // "empresa_Id".
    c.empresaId = readInt(json, {"empresa_Id", "Empresa_Id"});
    c.sucursalId = readInt(json, {"sucursal_Id", "Sucursal_Id"});
    c.nombre = readString(json, {"nombre"}).value_or(QString());
    c.rfc = readString(json, {"rfc"}).value_or(QString());
    c.correo = readString(json, {"correo"}).value_or(QString());
    c.estatus = readString(json, {"estatus"}).value_or(QStringLiteral("A"));
    c.noCliente = readString(json, {"no_Cliente"}).value_or(QString());
    c.usoCfdi = readString(json, {"uso_Cfdi"}).value_or(QString());
    c.telefono1 = readString(json, {"telefono1"}).value_or(QString());
    c.telefono2 = readString(json, {"telefono2"}).value_or(QString());
    c.regimenFiscalReceptor = readString(json, {"regimen_Fiscal_Receptor"}).value_or(QString());
    c.fechaRegistro = readLenientDate(json, {"fecha_Registro"});
    // Reading the same undated input twice gives two different times, so do not compare customers
    // by this member.
    if (!c.fechaRegistro)
        c.fechaRegistro = QDateTime::currentDateTime();
    // The kind is checked before the list reader runs, so a null or an object here leaves the
    // addresses absent. An empty list gives a present, empty vector instead.
    const JsonField addresses = findField(json, {"clientes_Direcciones"});
    if (addresses && addresses.value->is_array())
        c.clientesDirecciones = readObjectList(*addresses.value, DireccionCliente::fromJson, addresses.key);
    return c;
}

// The object is built directly, not through `withoutNulls`, which would remove keys such as "id"
// when a customer has none yet.
Json Cliente::toJson() const {
    return Json{
        {"id", jsonInt(id)},
        {"empresa_Id", jsonInt(empresaId)},
        {"sucursal_Id", jsonInt(sucursalId)},
        {"nombre", jsonText(nombre)},
        {"rfc", jsonText(rfc)},
        {"correo", jsonText(correo)},
        {"estatus", jsonText(estatus)},
        {"no_Cliente", jsonText(noCliente)},
        {"uso_Cfdi", jsonText(usoCfdi)},
        {"telefono1", jsonText(telefono1)},
        {"telefono2", jsonText(telefono2)},
        {"regimen_Fiscal_Receptor", jsonText(regimenFiscalReceptor)},
        {"fecha_Registro", jsonDate(fechaRegistro)},
        {"clientes_Direcciones", jsonRecords(clientesDirecciones)},
    };
}

} // namespace corvane
