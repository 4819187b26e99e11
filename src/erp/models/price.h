#pragma once

#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace corvane {

// One price row of a product in one price list. Prices 2 to 10 may be absent. The writer
// leaves out absent members.
struct Price {
    QString priceListUuid{};
    QString productUuid{};
    QString iso{};
    double price1 = 0.0;
    double netPrice1 = 0.0;
    // Index 0 is price 2, ..., index 8 is price 10.
    std::array<std::optional<double>, 9> prices2to10{};
    std::array<std::optional<double>, 9> netPrices2to10{};
    double costByUnit = 0.0;
    double netCostByUnit = 0.0;
    // The ERP keys of the taxes on a sale.
    std::optional<QStringList> saleTaxes{};

    // Price number `n` (1 to 10); none outside that range or when absent.
    std::optional<double> price(int n) const;
    std::optional<double> netPrice(int n) const;

    static Price fromJson(const Json &json);
    Json toJson() const;
};

// Each element (an object) read as a Price; throws JsonReadError for a non-list.
std::vector<Price> pricesListFromJson(const Json &array);

} // namespace corvane
