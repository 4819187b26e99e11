/*
 * Loads an existencias_articulo_table record from a result row through a schema-aware reader, and
 * gives its text form through the shared tuple helper.
 */
#include "store/sqlite/tables/existencias_articulo_table.h"

#include "store/sqlite/corvane_schema.h"

namespace corvane {

ExistenciasArticuloTableData ExistenciasArticuloTableData::fromRow(const SqlRow &source, const QString &prefix) {
    const RowReader r(source, CorvaneSchema::existenciasArticuloTable(), prefix);
    ExistenciasArticuloTableData row;
    row.id = r.integer(QStringLiteral("id"));
    row.empresaApiId = r.integer(QStringLiteral("empresa_api_id"));
    row.sucursalApiId = r.integer(QStringLiteral("sucursal_api_id"));
    row.claveArticulo = r.text(QStringLiteral("clave_articulo"));
    row.claveAlmacen = r.text(QStringLiteral("clave_almacen"));
    // A null here stays an empty optional, distinct from 0.0: the two compare unequal, and
    // toString shows the empty one as null. exist_anterior has no such empty state.
    row.existencia = r.optReal(QStringLiteral("existencia"));
    row.existAnterior = r.real(QStringLiteral("exist_anterior"));
    row.fechaActualizacion = r.dateTime(QStringLiteral("fecha_actualizacion"));
    return row;
}

QString ExistenciasArticuloTableData::toString() const {
    return rowFields::tupleText(QStringLiteral("ExistenciasArticuloTableData"), fieldNames, fields());
}

} // namespace corvane
