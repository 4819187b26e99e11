/*
 * Reads folio links from JSON objects or from rows with upper-case keys, and writes the body that
 * ties a platform sale to its ERP document. Both sources share one reader, which tries the
 * lower-case key first; the writer knows only the lower-case keys.
 */
#include "records/documento_folios_origen.h"

#include "records/json_read.h"

namespace corvane {

DocumentoFoliosOrigen DocumentoFoliosOrigen::fromJson(const Json &json) {
    requireObject(json);
    DocumentoFoliosOrigen d;
    d.corvaneId = readInt(json, {"corvane_Id", "CORVANE_ID"});
    d.corvaneFolio = readString(json, {"corvane_Folio", "CORVANE_FOLIO"});
    d.erpId = readString(json, {"erp_Id", "ERP_ID"});
    d.erpFolio = readString(json, {"erp_Folio", "ERP_FOLIO"});
    d.documento = readString(json, {"documento", "DOCUMENTO"});
    d.fechaRegistro = readLenientDate(json, {"fecha_Registro", "FECHA_REGISTRO"});
    // The member starts out as the current time, but the assignment above replaces that with
    // nothing when no date was read, so it must be filled again.
    if (!d.fechaRegistro)
        d.fechaRegistro = QDateTime::currentDateTime();
    d.cancelado = readLenientBool(json, {"cancelado", "CANCELADO"});
    d.articuloId = readInt(json, {"articulo_Id", "ARTICULO_ID"});
    d.empresaApiId = readInt(json, {"empresa_Api_Id", "EMPRESA_API_ID"});
    d.sucursalApiId = readInt(json, {"sucursal_Api_Id", "SUCURSAL_API_ID"});
    return d;
}

// An absent `articuloId` goes out as 0, so a link that is written and read back holds 0 there, not
// an absent value. The local company and branch are lost on the same trip.
Json DocumentoFoliosOrigen::toJson() const {
    return Json{
        {"corvane_Id", jsonInt(corvaneId)}, {"corvane_Folio", jsonText(corvaneFolio)},
        {"erp_Id", jsonText(erpId)},        {"erp_Folio", jsonText(erpFolio)},
        {"documento", jsonText(documento)}, {"fecha_Registro", jsonDate(fechaRegistro)},
        {"cancelado", cancelado},           {"articulo_Id", jsonInt(articuloId.value_or(0))},
    };
}

std::vector<DocumentoFoliosOrigen> docFoliosOrigenListFromJson(const Json &array) {
    return readObjectList(array, DocumentoFoliosOrigen::fromJson);
}

} // namespace corvane
