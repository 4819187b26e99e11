/*
 * Derives the sales header from its inputs alone, with no stored state, so equal inputs give equal
 * controls. The state of the settings rows decides the sync button and the menu, while refresh and
 * filters stay usable throughout.
 */
#include "state/sales_header_model.h"

#include "state/sync_bar_model.h"

namespace corvane {

using Kind = SalesHeaderControl::Kind;
using Rows = SalesHeaderInputs::Rows;

// A matching row with an empty valor does not end the search, so a later duplicate with a value
// still counts.
bool SalesHeaderView::cashRegisterReady(const QList<Configuracion> &rows) {
    for (const Configuracion &row : rows)
        if (row.nombre == QLatin1String("CASH_REGISTER_ID") && !row.valor.isEmpty())
            return true;
    return false;
}

SalesHeaderView SalesHeaderView::build(const SalesHeaderInputs &in) {
    SalesHeaderView view;
    SalesHeaderControl syncNow{Kind::syncNow, QStringLiteral("sync_ventas"), kSyncNow};
    SalesHeaderControl menu{Kind::menu, QStringLiteral("setting_sync_ventas"), kMenu};
    switch (in.rows) {
    case Rows::loading:
        syncNow = {Kind::syncNow, QString(), QString(), false, false, true};
        menu = {Kind::menu, QString(), QString(), false, false, true};
        break;
    case Rows::failed:
        syncNow = {Kind::syncNow, QStringLiteral("setting_sync_art_error"), kConfigError, false};
        menu = {Kind::menu, QStringLiteral("setting_sync_ventas_error"), kConfigError, false};
        break;
    case Rows::ready:
        // Only the sync button is held back here; the menu still works without a cash register.
        if (!cashRegisterReady(in.configuraciones)) {
            syncNow.toolTip = kConfigRequired;
            syncNow.acts = false;
        }
        // Found once and used twice: the menu entries are built from the same row that start and
        // stop later receive.
        view.salesRow = SyncBarModel::firstRow(in.configuraciones, kSalesRow);
        view.menu = syncMenuEntries(view.salesRow, in.useSyncService);
        break;
    }
    view.controls = {syncNow,
                     {Kind::refresh, QStringLiteral("refresh_ventas"), QStringLiteral("Actualizar")},
                     {Kind::filters, QStringLiteral("filter_ventas"), QStringLiteral("Filtros"), true, in.showFilters},
                     menu};
    return view;
}

} // namespace corvane
