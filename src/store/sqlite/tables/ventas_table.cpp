/*
 * Loads a ventas_table record from a result row through a schema-aware reader, and gives its text
 * form through the shared tuple helper. Columns that may be null go into optionals, the others
 * into plain fields.
 */
#include "store/sqlite/tables/ventas_table.h"

#include "store/sqlite/corvane_schema.h"

namespace corvane {

VentasTableData VentasTableData::fromRow(const SqlRow &source, const QString &prefix) {
    const RowReader r(source, CorvaneSchema::ventasTable(), prefix);
    VentasTableData row;
    row.id = r.integer(QStringLiteral("id"));
    // With no api_id the field stays empty instead of becoming 0, so a record with id 7 prints as
    // "VentasTableData(id: 7, apiId: null, ...".
    row.apiId = r.optInteger(QStringLiteral("api_id"));
    row.empresaApiId = r.integer(QStringLiteral("empresa_api_id"));
    row.sucursalApiId = r.integer(QStringLiteral("sucursal_api_id"));
    row.noOrden = r.text(QStringLiteral("no_orden"));
    row.folio = r.optText(QStringLiteral("folio"));
    row.descuentoImporte = r.real(QStringLiteral("descuento_importe"));
    row.estatus = r.text(QStringLiteral("estatus"));
    row.importeTotal = r.optReal(QStringLiteral("importe_total"));
    row.registrado = r.text(QStringLiteral("registrado"));
    row.fechaRegistro = r.dateTime(QStringLiteral("fecha_registro"));
    row.fechaOrden = r.optDateTime(QStringLiteral("fecha_orden"));
    row.fechaActualizacion = r.dateTime(QStringLiteral("fecha_actualizacion"));
    return row;
}

QString VentasTableData::toString() const {
    return rowFields::tupleText(QStringLiteral("VentasTableData"), fieldNames, fields());
}

} // namespace corvane
