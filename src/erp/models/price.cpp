/*
 * Reads and writes price rows. Price 1 is a plain number and prices 2 to 10 sit in arrays of
 * optionals; price() and netPrice() hide that split, and the writer relies on them to handle all
 * ten alike.
 */
#include "erp/models/price.h"

#include "erp/models/erp_json.h"

#include <string>

namespace corvane {

using namespace erp_json;

std::optional<double> Price::price(int n) const {
    if (n == 1)
        return price1;
    // Number n is stored at n - 2: 2 is at index 0 and 10 at index 8. The range check keeps 0 or
    // 11 from indexing outside the array.
    if (n >= 2 && n <= 10)
        return prices2to10[size_t(n - 2)];
    return std::nullopt;
}

std::optional<double> Price::netPrice(int n) const {
    if (n == 1)
        return netPrice1;
    if (n >= 2 && n <= 10)
        return netPrices2to10[size_t(n - 2)];
    return std::nullopt;
}

Price Price::fromJson(const Json &json) {
    requireObject(json);
    Price p;
    p.priceListUuid = textOrEmpty(json, {"priceListUuid"});
    p.productUuid = textOrEmpty(json, {"productUuid"});
    p.iso = textOrEmpty(json, {"iso"});
    // A missing first price becomes 0.0, unlike the later ones, which stay unset.
    p.price1 = realOr(json, {"price1"}, 0.0);
    p.netPrice1 = realOr(json, {"netPrice1"}, 0.0);
    for (int n = 2; n <= 10; ++n) {
        // The keys are built from the number: n = 3 reads "price3" and "netPrice3" into index 1 of
        // each array.
        const std::string price = "price" + std::to_string(n);
        const std::string net = "netPrice" + std::to_string(n);
        p.prices2to10[size_t(n - 2)] = readLenientDouble(json, {price});
        p.netPrices2to10[size_t(n - 2)] = readLenientDouble(json, {net});
    }
    p.costByUnit = realOr(json, {"costByUnit"}, 0.0);
    p.netCostByUnit = realOr(json, {"netCostByUnit"}, 0.0);
    p.saleTaxes = optionalTextList(json, "saleTaxes");
    return p;
}

Json Price::toJson() const {
    Json out = Json::object();
    out["priceListUuid"] = jsonText(priceListUuid);
    out["productUuid"] = jsonText(productUuid);
    out["iso"] = jsonText(iso);
    for (int n = 1; n <= 10; ++n) {
        out["price" + std::to_string(n)] = jsonReal(price(n));
        out["netPrice" + std::to_string(n)] = jsonReal(netPrice(n));
    }
    out["costByUnit"] = jsonReal(costByUnit);
    out["netCostByUnit"] = jsonReal(netCostByUnit);
    out["saleTaxes"] = jsonTextList(saleTaxes);
    // Must come last: the steps above store null for an absent price or tax list, and this removes
    // those keys.
    return withoutNulls(std::move(out));
}

std::vector<Price> pricesListFromJson(const Json &array) {
    return readObjectList(array, Price::fromJson);
}

} // namespace corvane
