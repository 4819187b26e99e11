/*
 * Builds a CategoriaTableData record from a result row, column by column through a RowReader, and
 * renders it as text.
 */
#include "store/sqlite/tables/categoria_table.h"

#include "store/sqlite/corvane_schema.h"

namespace corvane {

CategoriaTableData CategoriaTableData::fromRow(const SqlRow &source, const QString &prefix) {
    // With the prefix "c" the name column is looked up as "c.nombre", the form that an aliased
    // table's select list gives it.
    const RowReader r(source, CorvaneSchema::categoriaTable(), prefix);
    CategoriaTableData row;
    row.id = r.integer(QStringLiteral("id"));
    row.claveCategoria = r.text(QStringLiteral("clave_categoria"));
    row.nombre = r.text(QStringLiteral("nombre"));
    row.sucursalApiId = r.integer(QStringLiteral("sucursal_api_id"));
    row.empresaApiId = r.integer(QStringLiteral("empresa_api_id"));
    row.fechaCreacion = r.dateTime(QStringLiteral("fecha_creacion"));
    // This date may be NULL here, while fecha_creacion has to hold a value.
    row.fechaActualizacion = r.optDateTime(QStringLiteral("fecha_actualizacion"));
    return row;
}

QString CategoriaTableData::toString() const {
    return rowFields::tupleText(QStringLiteral("CategoriaTableData"), fieldNames, fields());
}

} // namespace corvane
