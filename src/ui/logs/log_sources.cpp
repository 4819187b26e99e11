/*
 * Builds the options that open the live log viewer, either a tag to filter by with no path of its
 * own, or a dated file path with no tag.
 */
#include "ui/logs/log_sources.h"

#include "core/async/clock.h"
#include "core/paths/app_paths.h"

#include <QDir>

namespace corvane {

LiveLogOptions LogSources::articles() {
    return {QStringLiteral("Log General de articulos"), QStringLiteral("[DESKTOP_SYNC_ARTICLE]"), std::nullopt};
}

LiveLogOptions LogSources::sales() {
    return {QStringLiteral("Log General de ordenes de venta"), QStringLiteral("[DESKTOP_SYNC_SALES]"), std::nullopt};
}

LiveLogOptions LogSources::syncService(const QDate &day) {
    return {QStringLiteral("Log Servicio Sincronizador"), std::nullopt, syncServiceLogPath(day)};
}

// The date is read once per call, so the path stays on that day after midnight.
LiveLogOptions LogSources::syncService() {
    return syncService(Clock::nowLocal().date());
}

QString LogSources::syncServiceLogPath(const QDate &day) {
    const QString name =
        QStringLiteral("logSincronizadorCorvaneERP%1.log").arg(day.toString(QStringLiteral("yyyyMMdd")));
    return QDir(AppPaths::servicesDir()).filePath(QStringLiteral("logs/") + name);
}

} // namespace corvane
