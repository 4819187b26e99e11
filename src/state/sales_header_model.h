#pragma once

#include "core/settings/configuracion.h"
#include "state/sync_menu.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// What the sales page's header is drawn from: the settings rows as last read, whether the
// filter panel shows and the operating mode.
struct SalesHeaderInputs {
    enum class Rows { loading, failed, ready };
    Rows rows = Rows::ready;
    QList<Configuracion> configuraciones = {};
    bool showFilters = false;
    bool useSyncService = false;
};

// One control of the header after the folio field: a button, or a progress indicator in its
// place while the settings rows load.
struct SalesHeaderControl {
    enum class Kind { syncNow, refresh, filters, menu };
    Kind kind = Kind::refresh;
    QString tag;
    QString toolTip;
    bool acts = true;      // false: pressing it does nothing
    bool selected = false; // drawn as selected
    bool progress = false; // a progress indicator instead of the button
    bool operator==(const SalesHeaderControl &) const = default;
};

// The header's controls left to right, the synchronisation menu's entries and the sales row
// that its start and stop flip.
struct SalesHeaderView {
    QList<SalesHeaderControl> controls;
    QList<SyncMenuEntry> menu; // empty while the rows load or when they failed
    std::optional<Configuracion> salesRow;

    static inline const QString kSalesRow = QStringLiteral("SYNC_VENTAS");
    static inline const QString kSyncNow = QStringLiteral("Sincronizar ahora");
    static inline const QString kConfigRequired = QStringLiteral("Configuración requerida");
    static inline const QString kConfigError = QStringLiteral("Error al cargar configuración");
    static inline const QString kMenu = QStringLiteral("Configuración de sincronización");

    static SalesHeaderView build(const SalesHeaderInputs &in);
    // A row named "CASH_REGISTER_ID" with a value: sync now may run.
    static bool cashRegisterReady(const QList<Configuracion> &rows);
};

} // namespace corvane
