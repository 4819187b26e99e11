#pragma once

#include "core/settings/configuracion.h"
#include "state/sync_info_lines.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <optional>

namespace corvane {

class AppContext;
class SalesPageState;

// The sales page's header actions that reach past the list: the manual pass with the current
// stores, the periodic sales passes and what the information dialog says. The periodic switch
// saves the "SYNC_VENTAS" row first and moves the engine only once the row is stored, so the
// timer always matches the stored row; a failed save shows its message and changes nothing.
class SalesHeaderActions : public QObject {
    Q_OBJECT

public:
    SalesHeaderActions(AppContext &context, SalesPageState &page, QObject *parent = nullptr);

    // The engine takes the current stores (made when there is none yet), then the page's pass.
    QCoro::Task<void> syncNow();
    // The row made "S" (a missing one is created), saved, then the periodic passes started.
    QCoro::Task<void> startPeriodicSync(std::optional<Configuracion> row);
    // The row made "N", saved, then the timer stopped (a running pass finishes).
    QCoro::Task<void> stopSync(std::optional<Configuracion> row);

    // The last automatic sales pass that fetched sales: the "ULTIMA_SINCRONIZACION_VENTAS" row
    // of the signed-in company and branch in the SQLite store, in both modes; none when it is
    // missing, empty, not a date or cannot be read.
    QCoro::Task<std::optional<QDateTime>> lastSync();
    // The information dialog's lines for the current mode (the service's state as known now).
    QList<SyncInfoLine> infoLines(std::optional<QDateTime> last);

    // The row as the switch stores it.
    static Configuracion switched(std::optional<Configuracion> row, bool on);

private:
    AppContext &m_context;
    SalesPageState &m_page;
};

} // namespace corvane
