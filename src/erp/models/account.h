#pragma once

#include "core/json/json.h"

#include <QString>

namespace corvane {

// The body of the first ERP login step. Written only, every member always.
struct Account {
    static inline const QString kDeviceType = QStringLiteral("Web");
    static inline const QString kDeviceAlias =
        QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/136.0.0.0 Safari/537.36");

    QString deviceType = kDeviceType;
    QString deviceId{};
    QString deviceAlias = kDeviceAlias;
    QString email{};
    QString password{}; // the password's SHA-512 hash, never the password itself

    // "deviceType", "deviceId", "deviceAlias", "email", "password".
    Json toJson() const;
};

} // namespace corvane
