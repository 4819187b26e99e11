#pragma once

#include "core/log/app_logger.h"

#include <QString>

#include <optional>

namespace corvane {

// Who runs an article pass: the desktop engine or the background task. The steps are the
// same; the titles and keys of their log entries, and a few details, differ.
struct ArtSyncProfile {
    QString title;      // "DesktopSyncService" / "MobileSyncService"
    QString key;        // "DESKTOP_SYNC_ARTICLE" / "MOBILE_SYNC_ARTICULOS"
    QString word;       // "DESKTOP" / "MOVIL", inside the phase texts
    QString gateTitle;  // title of the skip, user and cancelled entries of the pass
    QString invalidKey; // key of the invalid-arguments entry of the change step
    bool background = false;

    static const ArtSyncProfile &desktop();
    static const ArtSyncProfile &mobile();
};

// The key of an article as its log entries show it: the text, or "null" when absent.
QString articleKeyText(const std::optional<QString> &clave);

// A real number as the log texts show it: shortest exact decimal form, ".0" for whole values.
QString realText(double value);

// Writes one entry under the profile's key and then the same entry under the article's key.
void logUnderBoth(const ArtSyncProfile &profile, LogLevel level, const QString &message,
                  const std::optional<QString> &clave);
// The same with the article's key first.
void logUnderBothArticleFirst(const ArtSyncProfile &profile, LogLevel level, const QString &message,
                              const std::optional<QString> &clave);
// One entry under the profile's title and key.
void logPass(const ArtSyncProfile &profile, LogLevel level, const QString &message, const QString &exception = {});

} // namespace corvane
