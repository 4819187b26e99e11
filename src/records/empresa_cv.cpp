/*
 * Converts a company record between decoded JSON and a struct of optional members, and gives a
 * masked form for logs. Reading is strict: a missing or null key leaves its member empty, while a
 * value of another kind throws, so no partly filled record gets out. The writer drops the empty
 * members again. The masked object is made from the writer's object and the text form from the
 * masked one, so a key added to the writer also reaches the logs.
 */
#include "records/empresa_cv.h"

#include "records/json_read.h"

namespace corvane {

EmpresaCV EmpresaCV::fromJson(const Json &json) {
    requireObject(json);
    EmpresaCV e;
    e.id = readInt(json, {"id"});
    e.rutaCert = readString(json, {"ruta_Cert"});
    e.rutaKey = readString(json, {"ruta_Key"});
    e.clave = readString(json, {"clave"});
    e.rutaCertFiel = readString(json, {"ruta_Cert_Fiel"});
    e.rutaKeyFiel = readString(json, {"ruta_Key_Fiel"});
    e.claveFiel = readString(json, {"clave_Fiel"});
    e.rfc = readString(json, {"rfc"});
    e.nombre = readString(json, {"nombre"});
    e.regimenFiscal = readString(json, {"regimen_Fiscal"});
    e.estatus = readString(json, {"estatus"});
    e.urlPersonalizada = readString(json, {"url_Personalizada"});
    e.fechaRegistro = readString(json, {"fecha_Registro"});
    e.mensajePostVenta = readString(json, {"mensaje_Post_Venta"});
    e.tipoPersona = readString(json, {"tipo_Persona"});
    e.nombreFiscal = readString(json, {"nombre_Fiscal"});
    e.nombreComercial = readString(json, {"nombre_Comercial"});
    e.giroOcupacion = readString(json, {"giro_Ocupacion"});
    // Whole numbers only: 12 is taken, while 12.0 or the text "12" throws.
    e.tamanioEmpresa = readInt(json, {"tamanio_Empresa"});
    e.facturacionMes = readBool(json, {"facturacion_Mes"});
    e.facturacionDias = readInt(json, {"facturacion_Dias"});
    e.baseDatos = readString(json, {"base_Datos"});
    return e;
}

Json EmpresaCV::toJson() const {
    return withoutNulls({
        {"id", jsonInt(id)},
        {"ruta_Cert", jsonText(rutaCert)},
        {"ruta_Key", jsonText(rutaKey)},
        {"clave", jsonText(clave)},
        {"ruta_Cert_Fiel", jsonText(rutaCertFiel)},
        {"ruta_Key_Fiel", jsonText(rutaKeyFiel)},
        {"clave_Fiel", jsonText(claveFiel)},
        {"rfc", jsonText(rfc)},
        {"nombre", jsonText(nombre)},
        {"regimen_Fiscal", jsonText(regimenFiscal)},
        {"estatus", jsonText(estatus)},
        {"url_Personalizada", jsonText(urlPersonalizada)},
        {"fecha_Registro", jsonText(fechaRegistro)},
        {"mensaje_Post_Venta", jsonText(mensajePostVenta)},
        {"tipo_Persona", jsonText(tipoPersona)},
        {"nombre_Fiscal", jsonText(nombreFiscal)},
        {"nombre_Comercial", jsonText(nombreComercial)},
        {"giro_Ocupacion", jsonText(giroOcupacion)},
        {"tamanio_Empresa", jsonInt(tamanioEmpresa)},
        {"facturacion_Mes", jsonBool(facturacionMes)},
        {"facturacion_Dias", jsonInt(facturacionDias)},
        {"base_Datos", jsonText(baseDatos)},
    });
}

Json EmpresaCV::toRedactedJson() const {
    Json json = toJson();
    // A secret added to toJson must be listed here too, since toString prints whatever this loop
    // leaves in place.
    for (const char *key : {"clave", "clave_Fiel"}) {
        // Indexing a missing key would insert it; the check keeps an absent text absent instead of
        // showing it as "***".
        if (json.contains(key))
            json[key] = "***";
    }
    return json;
}

// With only id 7 and a clave set, the result is EmpresaCV{"id":7,"clave":"***"}.
QString EmpresaCV::toString() const {
    return QStringLiteral("EmpresaCV") + encodeJson(toRedactedJson());
}

EmpresaCV empresaCVFromJson(const QString &text) {
    return EmpresaCV::fromJson(parseJsonObject(text));
}

} // namespace corvane
