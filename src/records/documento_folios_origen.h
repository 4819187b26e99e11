#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// The folio link: one platform sale (platform id and folio) tied to the ERP document that
// registered it (ERP id and series-folio). Its writer map is the body of the folio-link post
// to the platform. Firebird rows fill it through the upper-case twins of its keys.
struct DocumentoFoliosOrigen {
    // The platform's id of the sale.
    std::optional<qint64> corvaneId{};
    // The platform's folio of the sale.
    std::optional<QString> corvaneFolio{};
    // The ERP document's id; always text, even when the ERP's id is numeric.
    std::optional<QString> erpId{};
    // The ERP document's series and folio.
    std::optional<QString> erpFolio{};
    // The kind of document ("VENTA" for the links the program makes).
    std::optional<QString> documento{};
    // When the link was made; a record made without one holds the current local time.
    std::optional<QDateTime> fechaRegistro = QDateTime::currentDateTime();
    // The ERP document is cancelled.
    bool cancelado = false;
    std::optional<qint64> articuloId{};
    // Company and branch of the local store (Firebird): read, never written.
    std::optional<qint64> empresaApiId{};
    std::optional<qint64> sucursalApiId{};

    // Keys "corvane_Id"/"CORVANE_ID" and so on, lower case first. A registration time that
    // is absent or does not parse becomes the current local time; the cancelled flag reads
    // leniently (1, true or "true" give true). Throws JsonReadError for a member of the wrong
    // kind ("erp_Id" holding a number included).
    static DocumentoFoliosOrigen fromJson(const Json &json);
    // "corvane_Id", "corvane_Folio", "erp_Id", "erp_Folio", "documento", "fecha_Registro",
    // "cancelado", "articulo_Id": every key, nulls kept, "articulo_Id" 0 when absent.
    Json toJson() const;
};

// One link per element, in order; every element must be an object.
std::vector<DocumentoFoliosOrigen> docFoliosOrigenListFromJson(const Json &array);

} // namespace corvane
