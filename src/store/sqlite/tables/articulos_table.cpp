/*
 * Converts result rows of the articulos table into ArticulosTableData records and renders such a
 * record as text. RowReader pairs the row with the table's descriptor and the prefix, so columns
 * are fetched by name and their order in the select list does not matter.
 */
#include "store/sqlite/tables/articulos_table.h"

#include "store/sqlite/corvane_schema.h"

namespace corvane {

ArticulosTableData ArticulosTableData::fromRow(const SqlRow &source, const QString &prefix) {
    const RowReader r(source, CorvaneSchema::articulosTable(), prefix);
    ArticulosTableData row;
    row.id = r.integer(QStringLiteral("id"));
    row.empresaApiId = r.integer(QStringLiteral("empresa_api_id"));
    row.sucursalApiId = r.integer(QStringLiteral("sucursal_api_id"));
    row.clave = r.text(QStringLiteral("clave"));
    row.sku = r.optText(QStringLiteral("sku"));
    row.nombre = r.optText(QStringLiteral("nombre"));
    row.esPaquete = r.boolean(QStringLiteral("es_paquete"));
    row.claveCategoria = r.optText(QStringLiteral("clave_categoria"));
    row.claveEtiqueta = r.optText(QStringLiteral("clave_etiqueta"));
    row.claveDepartamento = r.optText(QStringLiteral("clave_departamento"));
    row.bulk = r.boolean(QStringLiteral("bulk"));
    row.actualizado = r.boolean(QStringLiteral("actualizado"));
    row.eliminado = r.boolean(QStringLiteral("eliminado"));
    row.fechaRegistro = r.dateTime(QStringLiteral("fecha_registro"));
    row.fechaActualizacion = r.dateTime(QStringLiteral("fecha_actualizacion"));
    row.syncParcial = r.text(QStringLiteral("sync_parcial"));
    return row;
}

// Names and values go over as two parallel lists, so fieldNames and fields() have to keep the same
// order when a column is added.
QString ArticulosTableData::toString() const {
    return rowFields::tupleText(QStringLiteral("ArticulosTableData"), fieldNames, fields());
}

} // namespace corvane
