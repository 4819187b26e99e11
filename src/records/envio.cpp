/*
 * Reads shipments from decoded JSON, singly or as a list, and writes them back. Texts and whole
 * numbers are read strictly, so a value of another kind throws, while the dates and the amount go
 * through the lenient readers. Absent and null both end as an empty member, which the writer
 * leaves out, so a null that came in does not go out again.
 */
#include "records/envio.h"

#include "records/json_read.h"

namespace corvane {

Envio Envio::fromJson(const Json &json) {
    requireObject(json);
    Envio e;
    e.id = readInt(json, {"id"});
    e.codigo = readString(json, {"codigo"});
    e.numGuia = readString(json, {"num_Guia"});
    e.tipoEnvio = readString(json, {"tipo_Envio"});
    e.envioADomicilio = readInt(json, {"envio_a_Domicilio"});
    e.statusEntrega = readString(json, {"status_Entrega"});
    e.subStatus = readString(json, {"sub_Status"});
    // Dates may come as epoch numbers or ISO text; an epoch out of range still throws, and the
    // error names the key.
    e.fechaEnvio = readLenientDate(json, {"fecha_Envio"});
    e.fechaEntrega = readLenientDate(json, {"fecha_Entrega"});
    e.empresaEnvio = readString(json, {"empresa_Envio"});
    e.pais = readString(json, {"pais"});
    e.ciudad = readString(json, {"ciudad"});
    e.estado = readString(json, {"estado"});
    e.municipio = readString(json, {"municipio"});
    e.colonia = readString(json, {"colonia"});
    e.calle = readString(json, {"calle"});
    e.numero = readString(json, {"numero"});
    e.referencia = readString(json, {"referencia"});
    e.msgPaqueteEnviado = readString(json, {"msg_Paquete_Enviado"});
    e.importe = readLenientDouble(json, {"importe"});
    e.codigoPostal = readString(json, {"codigo_Postal"});
    e.fechaRegistro = readLenientDate(json, {"fecha_Registro"});
    return e;
}

// The output can differ in form from what was read: an importe of 150 goes out as 150.0, and a
// date received as an epoch goes out as ISO text.
Json Envio::toJson() const {
    return withoutNulls({
        {"id", jsonInt(id)},
        {"codigo", jsonText(codigo)},
        {"num_Guia", jsonText(numGuia)},
        {"tipo_Envio", jsonText(tipoEnvio)},
        {"envio_a_Domicilio", jsonInt(envioADomicilio)},
        {"status_Entrega", jsonText(statusEntrega)},
        {"sub_Status", jsonText(subStatus)},
        {"fecha_Envio", jsonDate(fechaEnvio)},
        {"fecha_Entrega", jsonDate(fechaEntrega)},
        {"empresa_Envio", jsonText(empresaEnvio)},
        {"pais", jsonText(pais)},
        {"ciudad", jsonText(ciudad)},
        {"estado", jsonText(estado)},
        {"municipio", jsonText(municipio)},
        {"colonia", jsonText(colonia)},
        {"calle", jsonText(calle)},
        {"numero", jsonText(numero)},
        {"referencia", jsonText(referencia)},
        {"msg_Paquete_Enviado", jsonText(msgPaqueteEnviado)},
        {"importe", jsonReal(importe)},
        {"codigo_Postal", jsonText(codigoPostal)},
        {"fecha_Registro", jsonDate(fechaRegistro)},
    });
}

// One bad element fails the whole list: an error in the third shipment is thrown again with the
// prefix "En [2]: ". An empty array gives an empty vector.
std::vector<Envio> enviosListFromJson(const Json &array) {
    return readObjectList(array, Envio::fromJson);
}

} // namespace corvane
