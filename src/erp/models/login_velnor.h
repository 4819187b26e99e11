#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace corvane {

// The body of the second ERP login step. Written only, every member always ("fcmId" null).
struct LoginVelnor {
    static inline const QString kDeviceType = QStringLiteral("Web");
    static inline const QString kDeviceAlias =
        QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/141.0.0.0 Safari/537.36 Edg/141.0.0.0");

    QString deviceType = kDeviceType;
    QString deviceId{};
    QString deviceAlias = kDeviceAlias;
    std::optional<QString> fcmId{};
    qint64 branchId = 0;
    QString jwt{};

    // "deviceType", "deviceId", "deviceAlias", "fcmId", "branchId", "jwt".
    Json toJson() const;
};

} // namespace corvane
