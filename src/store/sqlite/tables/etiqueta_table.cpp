/*
 * Loads an etiqueta_table record from a result row, column by column through a schema-aware
 * reader, and gives its text form through the shared tuple helper.
 */
#include "store/sqlite/tables/etiqueta_table.h"

#include "store/sqlite/corvane_schema.h"

namespace corvane {

EtiquetaTableData EtiquetaTableData::fromRow(const SqlRow &source, const QString &prefix) {
    const RowReader r(source, CorvaneSchema::etiquetaTable(), prefix);
    EtiquetaTableData row;
    row.id = r.integer(QStringLiteral("id"));
    row.claveEtiqueta = r.text(QStringLiteral("clave_etiqueta"));
    row.nombre = r.text(QStringLiteral("nombre"));
    row.sucursalApiId = r.integer(QStringLiteral("sucursal_api_id"));
    row.empresaApiId = r.integer(QStringLiteral("empresa_api_id"));
    // Only padre and fecha_actualizacion go into optionals, so a row can lack them and still load.
    row.padre = r.optText(QStringLiteral("padre"));
    row.fechaCreacion = r.dateTime(QStringLiteral("fecha_creacion"));
    row.fechaActualizacion = r.optDateTime(QStringLiteral("fecha_actualizacion"));
    return row;
}

QString EtiquetaTableData::toString() const {
    return rowFields::tupleText(QStringLiteral("EtiquetaTableData"), fieldNames, fields());
}

} // namespace corvane
