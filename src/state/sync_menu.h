#pragma once

#include "core/settings/configuracion.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// The entries of a page's synchronisation menu (articles and sales alike).
enum class SyncMenuEntry { startPeriodic, stopPeriodic, info };

// In app mode the start or the stop of the periodic passes, by whether the row is "S" (a
// missing row counts as off); in service mode the service runs them, so only the information.
QList<SyncMenuEntry> syncMenuEntries(const std::optional<Configuracion> &row, bool useSyncService);
QString syncMenuText(SyncMenuEntry entry);

} // namespace corvane
