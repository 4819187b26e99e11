#pragma once

#include "core/json/json.h"
#include "erp/models/tax.h"

#include <QString>

#include <vector>

namespace corvane {

// A price-list block inside an ERP product.
struct PriceListProduct {
    double avgCostByUnit = 0.0;
    double avgNetCostByUnit = 0.0;
    double costByUnit = 0.0;
    double netCostByUnit = 0.0;
    double netPrice1 = 0.0;
    double price1 = 0.0;
    QString iso{};
    QString priceListUuid{};
    std::vector<Tax> taxes{};

    static PriceListProduct fromJson(const Json &json);
    Json toJson() const; // all nine members
};

} // namespace corvane
