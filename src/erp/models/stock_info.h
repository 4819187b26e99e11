#pragma once

#include "core/json/json.h"

#include <QString>

namespace corvane {

// The stock block inside an ERP product.
struct StockInfo {
    double available = 0.0;
    double stock = 0.0;
    bool lot = false;
    bool series = false;
    QString uuid{};
    qint64 status = 0;

    static StockInfo fromJson(const Json &json);
    Json toJson() const; // all six members
};

} // namespace corvane
