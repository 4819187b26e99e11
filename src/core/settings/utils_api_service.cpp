/*
 * Copies settings field by field between stored rows and ERP client entries, one for one and in
 * order, without storing anything.
 */
#include "core/settings/utils_api_service.h"

namespace corvane {

QList<Config> UtilsApiService::convertConfiguracionToConfigList(const QList<Configuracion> &rows) {
    QList<Config> entries;
    entries.reserve(rows.size());
    for (const Configuracion &row : rows) {
        Config c;
        c.id = row.id.value_or(0);
        c.empresaId = row.empresaApiId;
        c.name = row.nombre;
        c.value = row.valor;
        c.sucursalId = row.sucursalApiId;
        entries.append(c);
    }
    return entries;
}

QList<Configuracion> UtilsApiService::convertConfiguracionFromConfigList(const QList<Config> &entries) {
    QList<Configuracion> rows;
    rows.reserve(entries.size());
    for (const Config &entry : entries) {
        Configuracion row;
        // The other conversion writes 0 for a missing id, so 0 must become no id again.
        if (entry.id && *entry.id >= 1)
            row.id = entry.id;
        row.empresaApiId = entry.empresaId;
        row.sucursalApiId = entry.sucursalId;
        row.nombre = entry.name;
        // A missing value becomes "" and comes back as "", not as none.
        row.valor = entry.value.value_or(QString());
        rows.append(row);
    }
    return rows;
}

} // namespace corvane
