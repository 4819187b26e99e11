#pragma once

#include "core/settings/config.h"
#include "core/settings/configuracion.h"

#include <QList>

namespace corvane {

// Conversions between the stored settings rows and the entries of the ERP client.
class UtilsApiService {
public:
    // One entry per row, in order; a row without id gives id 0.
    static QList<Config> convertConfiguracionToConfigList(const QList<Configuracion> &rows);
    // One row per entry, in order; an id below 1 (or none) gives a row without id; no date.
    static QList<Configuracion> convertConfiguracionFromConfigList(const QList<Config> &entries);
};

} // namespace corvane
