#pragma once

#include "core/settings/configuracion.h"
#include "state/async_value.h"
#include "state/settings_result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

namespace corvane {

class AppStores;
class SnackbarService;
class UiState;

// The settings rows of the active store for the screens: Firebird (through its service) while
// the operating mode uses the external sync service, else the local SQLite database. The
// signed-in company and branch are read at each call. Failures become `danger` messages or
// empty lists; nothing throws to the caller.
class SettingsRows : public QObject {
    Q_OBJECT

public:
    static inline const QString kFirebirdConnectFailed = QStringLiteral("Error al conectar a Firebird");
    static inline const QString kSaveAndRefreshFailed = QStringLiteral("Error al guardar la configuración ");

    // Reloads the rows whenever the operating mode changes.
    SettingsRows(AppStores &stores, UiState &ui, SnackbarService &messages, QObject *parent = nullptr);

    // The rows of the signed-in company and branch; filled by refresh().
    AsyncValue<QList<Configuracion>> &configuraciones() { return m_rows; }
    // Discards the rows and reads them again; answers the new rows.
    QCoro::Task<QList<Configuracion>> refresh();

    // The rows of the signed-in company and another branch.
    QCoro::Task<QList<Configuracion>> rowsOfBranch(qint64 sucursalId);

    // The saved row, or none after a `danger` message with the store's error text.
    QCoro::Task<std::optional<Configuracion>> save(Configuracion row);
    // True when the row was deleted; else false after a `danger` message.
    QCoro::Task<bool> remove(Configuracion row);
    // True when every row was saved; else false after a `danger` message.
    QCoro::Task<bool> saveMany(QList<Configuracion> rows);
    // Saves one row for the signed-in company and branch and reloads the rows; a failure adds
    // the `danger` message "Error al guardar la configuración <name>" and reloads nothing.
    // True when the row was saved.
    QCoro::Task<bool> saveConfigAndRefresh(Configuracion row);

private:
    QCoro::Task<QList<Configuracion>> readRows(qint64 sucursalId);
    // A write on Firebird before any read connects first (the read connects by itself); a
    // failed connect leaves the write to fail with its own text.
    QCoro::Task<void> connectFirebirdOnce();
    QCoro::Task<SettingsResult<Configuracion>> saveIn(Configuracion row);
    QCoro::Task<SettingsResult<bool>> removeIn(Configuracion row);
    QCoro::Task<SettingsResult<bool>> saveManyIn(QList<Configuracion> rows);

    AppStores &m_stores;
    UiState &m_ui;
    SnackbarService &m_messages;
    AsyncValue<QList<Configuracion>> m_rows;
};

} // namespace corvane
