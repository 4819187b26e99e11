/*
 * Reads settings rows into records and renders them as text, leaving the value out for settings
 * whose name marks them as secret.
 */
#include "store/sqlite/tables/configuraciones_table.h"

#include "store/sqlite/corvane_schema.h"
#include "store/sqlite/partial_row.h"

namespace corvane {

ConfiguracionesTableData ConfiguracionesTableData::fromRow(const SqlRow &source, const QString &prefix) {
    const RowReader r(source, CorvaneSchema::configuracionesTable(), prefix);
    ConfiguracionesTableData row;
    row.id = r.integer(QStringLiteral("id"));
    row.empresaApiId = r.integer(QStringLiteral("empresa_api_id"));
    row.sucursalApiId = r.integer(QStringLiteral("sucursal_api_id"));
    row.nombre = r.text(QStringLiteral("nombre"));
    // Read as stored, secret or not: the hiding happens in toString, so code that uses valor
    // directly gets the real text.
    row.valor = r.text(QStringLiteral("valor"));
    row.fechaSincronizacionInicial = r.optDateTime(QStringLiteral("fecha_sincronizacion_inicial"));
    return row;
}

QString ConfiguracionesTableData::toString() const {
    // The value of a secret setting (password, tokens) never reaches a text.
    const QStringList hidden = isSecretSettingName(nombre) ? QStringList{QStringLiteral("valor")} : QStringList{};
    // For an ordinary setting the hidden list is empty and valor is shown with the rest.
    return rowFields::tupleText(QStringLiteral("ConfiguracionesTableData"), fieldNames, fields(), hidden);
}

} // namespace corvane
