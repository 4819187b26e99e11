#pragma once

#include "core/settings/configuracion.h"
#include "state/settings_result.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace corvane {

class CorvaneErpBd;

// The settings rows of the local SQLite database as pairs of (error text, value). No operation
// throws; every caught error is also printed to the console.
class ConfiguracionService {
public:
    static inline const QString kNotSaved = QStringLiteral("No se pudo guardar la configuración");
    static inline const QString kNotDeleted = QStringLiteral("No se pudo eliminar la configuración");
    static inline const QString kNotAllSaved = QStringLiteral("No se pudieron guardar todas las configuraciones");

    explicit ConfiguracionService(CorvaneErpBd &db)
        : m_db(db) {}

    // The rows of a company and branch in id order; an empty list on any error.
    QCoro::Task<QList<Configuracion>> getList(qint64 empresaId, qint64 sucursalId);
    // Inserts a row without id, else replaces the row of that id.
    QCoro::Task<SettingsResult<Configuracion>> saveData(Configuracion row);
    // (none, true) when a row was deleted.
    QCoro::Task<SettingsResult<bool>> deleteData(Configuracion row);
    // Each row takes the id of the stored row of the same name, company and branch, then all
    // are saved in one transaction; (none, true) when every row was saved.
    QCoro::Task<SettingsResult<bool>> masiveSaveData(QList<Configuracion> rows);

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
