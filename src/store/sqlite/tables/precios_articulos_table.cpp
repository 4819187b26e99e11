/*
 * Loads a precios_articulos_table record from a result row through a schema-aware reader, and
 * gives its text form through the shared tuple helper.
 */
#include "store/sqlite/tables/precios_articulos_table.h"

#include "store/sqlite/corvane_schema.h"

namespace corvane {

PreciosArticulosTableData PreciosArticulosTableData::fromRow(const SqlRow &source, const QString &prefix) {
    const RowReader r(source, CorvaneSchema::preciosArticulosTable(), prefix);
    PreciosArticulosTableData row;
    row.id = r.integer(QStringLiteral("id"));
    row.empresaApiId = r.integer(QStringLiteral("empresa_api_id"));
    row.sucursalApiId = r.integer(QStringLiteral("sucursal_api_id"));
    row.claveArticulo = r.text(QStringLiteral("clave_articulo"));
    row.claveListaPrecio = r.text(QStringLiteral("clave_lista_precio"));
    row.precio = r.real(QStringLiteral("precio"));
    row.precioAnterior = r.optReal(QStringLiteral("precio_anterior"));
    row.fechaActualizacion = r.dateTime(QStringLiteral("fecha_actualizacion"));
    return row;
}

QString PreciosArticulosTableData::toString() const {
    // Names and values are paired by position, so fieldNames and fields() must keep the same
    // order; otherwise a value appears under another field's name.
    return rowFields::tupleText(QStringLiteral("PreciosArticulosTableData"), fieldNames, fields());
}

} // namespace corvane
