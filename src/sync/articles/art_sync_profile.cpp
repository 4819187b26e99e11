/*
 * Supplies the two fixed log identities of an article pass and the helpers that write entries
 * under them. Callers pass a profile to the log functions, which take title and key from it, so
 * the same step code logs correctly for either runner.
 */
#include "sync/articles/art_sync_profile.h"

#include "core/json/json.h"

namespace corvane {

// Built on the first call and kept as a static, so the address stays valid for holders of a plain
// pointer, such as ArtSyncPassEnv and ArtSyncSteps.
const ArtSyncProfile &ArtSyncProfile::desktop() {
    static const ArtSyncProfile profile{
        .title = QStringLiteral("DesktopSyncService"),
        .key = QStringLiteral("DESKTOP_SYNC_ARTICLE"),
        .word = QStringLiteral("DESKTOP"),
        .gateTitle = QStringLiteral("DesktopSyncService"),
        .invalidKey = QStringLiteral("DESKTOP_SYNC_ARTICLE"),
        .background = false,
    };
    return profile;
}

// Here gateTitle equals the desktop's and invalidKey differs from key, so neither can be derived
// from title or key.
const ArtSyncProfile &ArtSyncProfile::mobile() {
    static const ArtSyncProfile profile{
        .title = QStringLiteral("MobileSyncService"),
        .key = QStringLiteral("MOBILE_SYNC_ARTICULOS"),
        .word = QStringLiteral("MOVIL"),
        .gateTitle = QStringLiteral("DesktopSyncService"),
        .invalidKey = QStringLiteral("MOBILE_SYNC_ARTICLE"),
        .background = true,
    };
    return profile;
}

// A present but empty key stays empty; only an absent one becomes "null".
QString articleKeyText(const std::optional<QString> &clave) {
    return clave ? *clave : QStringLiteral("null");
}

// Uses the JSON number form, so 12 gives "12.0".
QString realText(double value) {
    return QString::fromStdString(Json(value).dump());
}

void logUnderBoth(const ArtSyncProfile &profile, LogLevel level, const QString &message,
                  const std::optional<QString> &clave) {
    AppLogger &logger = AppLogger::instance();
    logger.log(level, message, profile.title, profile.key);
    logger.log(level, message, profile.title, articleKeyText(clave));
}

// Differs from logUnderBoth only in write order.
void logUnderBothArticleFirst(const ArtSyncProfile &profile, LogLevel level, const QString &message,
                              const std::optional<QString> &clave) {
    AppLogger &logger = AppLogger::instance();
    logger.log(level, message, profile.title, articleKeyText(clave));
    logger.log(level, message, profile.title, profile.key);
}

void logPass(const ArtSyncProfile &profile, LogLevel level, const QString &message, const QString &exception) {
    AppLogger::instance().log(level, message, profile.title, profile.key, exception);
}

} // namespace corvane
