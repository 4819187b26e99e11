/*
 * Turns a result row of empresas_table into a record and renders that record as text. A reader
 * built from the row, the table's schema and the prefix fetches each column by SQL name. The text
 * form uses the shared tuple helper, which masks two of the fields.
 */
#include "store/sqlite/tables/empresas_table.h"

#include "store/sqlite/corvane_schema.h"

namespace corvane {

EmpresasTableData EmpresasTableData::fromRow(const SqlRow &source, const QString &prefix) {
    const RowReader r(source, CorvaneSchema::empresasTable(), prefix);
    EmpresasTableData row;
    row.id = r.integer(QStringLiteral("id"));
    row.empresaApiId = r.integer(QStringLiteral("empresa_api_id"));
    row.sucursalApiId = r.integer(QStringLiteral("sucursal_api_id"));
    row.erp = r.text(QStringLiteral("erp"));
    row.nombre = r.text(QStringLiteral("nombre"));
    row.sucursal = r.text(QStringLiteral("sucursal"));
    row.usuario = r.optText(QStringLiteral("usuario"));
    row.password = r.optText(QStringLiteral("password"));
    row.token = r.optText(QStringLiteral("token"));
    // This SQL name has a capital E, unlike the other columns read here.
    row.fechaExpira = r.optDateTime(QStringLiteral("fecha_Expira"));
    row.fechaUltimaSincro = r.optDateTime(QStringLiteral("fecha_ultima_sincro"));
    return row;
}

QString EmpresasTableData::toString() const {
    // The password and the token never reach a text.
    return rowFields::tupleText(QStringLiteral("EmpresasTableData"), fieldNames, fields(),
                                {QStringLiteral("password"), QStringLiteral("token")});
}

} // namespace corvane
