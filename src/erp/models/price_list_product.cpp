/*
 * Reads and writes the price-list block nested in a product, with its taxes read through
 * Tax::fromJson.
 */
#include "erp/models/price_list_product.h"

#include "erp/models/erp_json.h"

namespace corvane {

using namespace erp_json;

PriceListProduct PriceListProduct::fromJson(const Json &json) {
    requireObject(json);
    PriceListProduct p;
    // The six amounts are read leniently and fall back to 0.0, so after reading an absent amount
    // cannot be told from a real zero.
    p.avgCostByUnit = realOr(json, {"avgCostByUnit"}, 0.0);
    p.avgNetCostByUnit = realOr(json, {"avgNetCostByUnit"}, 0.0);
    p.costByUnit = realOr(json, {"costByUnit"}, 0.0);
    p.netCostByUnit = realOr(json, {"netCostByUnit"}, 0.0);
    p.netPrice1 = realOr(json, {"netPrice1"}, 0.0);
    p.price1 = realOr(json, {"price1"}, 0.0);
    p.iso = textOrEmpty(json, {"iso"});
    p.priceListUuid = textOrEmpty(json, {"priceListUuid"});
    p.taxes = readListMember(json, {"taxes"}, Tax::fromJson);
    return p;
}

Json PriceListProduct::toJson() const {
    // Nothing is filtered out here, unlike in Price::toJson: the block has the same nine keys
    // whatever was read.
    return Json{
        {"avgCostByUnit", jsonReal(avgCostByUnit)},
        {"avgNetCostByUnit", jsonReal(avgNetCostByUnit)},
        {"costByUnit", jsonReal(costByUnit)},
        {"netCostByUnit", jsonReal(netCostByUnit)},
        {"netPrice1", jsonReal(netPrice1)},
        {"price1", jsonReal(price1)},
        {"iso", jsonText(iso)},
        {"priceListUuid", jsonText(priceListUuid)},
        {"taxes", jsonRecords(taxes)},
    };
}

} // namespace corvane
