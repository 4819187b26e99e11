#pragma once

#include "core/json/json.h"

#include <QString>

#include <vector>

namespace corvane {

// A price list of the ERP. Read only: `uuid` and `name` are required texts.
struct PriceList {
    QString uuid{};
    QString name{};
    bool predetermined = false;

    static PriceList fromJson(const Json &json);
};

// The answer of the predetermined-list query; the wrapped list is required.
struct PredeterminedPriceList {
    PriceList predeterminedPriceList{};

    static PredeterminedPriceList fromJson(const Json &json);
};

// The answer of the price-list query: "priceLists" absent gives an empty list, anything but
// a list fails.
struct PriceLists {
    std::vector<PriceList> priceLists{};

    static PriceLists fromJson(const Json &json);
};

} // namespace corvane
