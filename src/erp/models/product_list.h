#pragma once

#include "core/json/json.h"
#include "erp/models/image_product.h"
#include "erp/models/price.h"
#include "erp/models/product.h"

#include <optional>
#include <vector>

namespace corvane {

// The holder of the product queries' answers. A member that is not a list in the answer reads
// as an empty list; a ProductList built without an answer (an empty key list) has empty
// `products` and `pricesForProducts` and the other three absent. The writer leaves out absent
// members.
struct ProductList {
    std::optional<std::vector<Product>> productList{};
    std::optional<std::vector<Product>> deletedProductList{};
    std::optional<std::vector<Product>> products{};
    std::optional<std::vector<Price>> pricesForProducts{};
    std::optional<std::vector<ImageProduct>> listImages{};

    static ProductList fromJson(const Json &json);
    // The list built without a query.
    static ProductList emptyAnswer();
    Json toJson() const;
};

} // namespace corvane
