#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// One settings row of the active local store: a named text value per platform company and
// branch ("SYNC_ARTICULOS" = "S", ...). Yes/no settings hold "S" or "N".
struct Configuracion {
    std::optional<qint64> id; // absent for a row not yet stored
    std::optional<qint64> empresaApiId;
    std::optional<qint64> sucursalApiId;
    QString nombre;
    QString valor;
    std::optional<QDateTime> fechaSincronizacionInicial;

    // Reads "Id"/"id"/"ID", "empresa_api_id"/"EMPRESA_API_ID", "sucursal_api_id"/"SUCURSAL_API_ID",
    // "nombre"/"NOMBRE", "valor"/"VALOR" (the first present and not null) and
    // "fecha_sincronizacion_inicial". Missing texts give "", an unparsable date gives none.
    // Throws JsonReadError for a value of the wrong kind or a map that is no object.
    static Configuracion fromJson(const Json &map);
    // "Id", "empresa_api_id", "sucursal_api_id", "nombre", "valor", "fecha_sincronizacion_inicial"
    // in this order, absent members left out.
    Json toJson() const;
    // The same row with another value and, when given, another initial sync date.
    Configuracion copyWith(const QString &newValor, const std::optional<QDateTime> &newFecha = std::nullopt) const;

    bool operator==(const Configuracion &) const = default;
};

// Each map read with Configuracion::fromJson, in order; throws JsonReadError when the value
// is no list or any element fails.
QList<Configuracion> configuracionesListFromJson(const Json &list);

} // namespace corvane
