#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane {

// A product's stock in one warehouse. The writer leaves out absent members.
struct Stock {
    QString uuid{};
    std::optional<QString> warehouseId{};
    double available = 0.0;
    double maxStock = 0.0;
    double minStock = 0.0;
    double stock = 0.0;
    bool lot = false;
    bool series = false;
    // The time of reading when the answer has no readable date.
    QDateTime created{};
    qint64 status = 0;
    QString localization1{};
    QString localization2{};
    QString localization3{};

    static Stock fromJson(const Json &json);
    Json toJson() const;
};

} // namespace corvane
