/*
 * Turns the operating mode and the stored row into the menu's entries, and gives each entry its
 * Spanish label.
 */
#include "state/sync_menu.h"

namespace corvane {

QList<SyncMenuEntry> syncMenuEntries(const std::optional<Configuracion> &row, bool useSyncService) {
    QList<SyncMenuEntry> entries;
    // The match is exact: a row holding "s" offers the start, just as a missing row does.
    if (!useSyncService)
        entries.append(row && row->valor == QLatin1String("S") ? SyncMenuEntry::stopPeriodic
                                                               : SyncMenuEntry::startPeriodic);
    entries.append(SyncMenuEntry::info);
    return entries;
}

QString syncMenuText(SyncMenuEntry entry) {
    switch (entry) {
    case SyncMenuEntry::startPeriodic:
        return QStringLiteral("Iniciar Sincron. automática");
    case SyncMenuEntry::stopPeriodic:
        return QStringLiteral("Detener Sincron. automática");
    case SyncMenuEntry::info:
        break;
    }
    return QStringLiteral("Info Sincronización");
}

} // namespace corvane
