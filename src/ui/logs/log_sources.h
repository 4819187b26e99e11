#pragma once

#include "ui/logs/live_log_dialog.h"

#include <QDate>

namespace corvane {

// The three logs the synchronisation bar opens in the live log viewer.
struct LogSources {
    // Today's application log, lines of the article engine.
    static LiveLogOptions articles();
    // Today's application log, lines of the sales engine.
    static LiveLogOptions sales();
    // The external sync service's log of `day`: "logSincronizadorCorvaneERP" + yyyyMMdd + ".log"
    // in its "logs" folder, every line.
    static LiveLogOptions syncService(const QDate &day);
    static LiveLogOptions syncService(); // today's
    static QString syncServiceLogPath(const QDate &day);
};

} // namespace corvane
