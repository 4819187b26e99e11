#pragma once

#include "core/json/json.h"
#include "erp/models/mixer.h"
#include "erp/models/product.h"

#include <optional>
#include <vector>

namespace corvane {

// A component product as the package query returns it. The writer leaves out absent members.
struct ProductDetails {
    std::optional<Product> product{};

    static ProductDetails fromJson(const Json &json);
    Json toJson() const;
};

struct ProductMixerDetailsList {
    std::optional<std::vector<ProductDetails>> products{};

    static ProductMixerDetailsList fromJson(const Json &json);
    Json toJson() const;
};

// The answer of the package query: the component products and their rules.
struct ProductMixerDetails {
    std::optional<ProductMixerDetailsList> mixerDetails{};
    std::optional<std::vector<MixersDetails>> mixers{};

    static ProductMixerDetails fromJson(const Json &json);
    Json toJson() const;
};

} // namespace corvane
