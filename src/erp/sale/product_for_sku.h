#pragma once

#include "erp/models/price.h"
#include "erp/models/product.h"
#include "erp/models/stock.h"

#include "core/json/json.h"

#include <optional>

namespace corvane {

// The data of the product query by SKU.
struct ProductForSku {
    std::optional<Product> productForSku{};
    std::optional<Stock> stockForSku{};
    std::optional<Price> pricesBySku{};

    // A present member must be an object (JsonReadError otherwise).
    static ProductForSku fromJson(const Json &json);
    Json toJson() const; // drops empty members
};

} // namespace corvane
