/*
 * Converts the stock block of a product between JSON and its struct, with defaults for missing
 * members; the writer skips withoutNulls because its keys must all appear, even for a block made
 * wholly of defaults.
 */
#include "erp/models/stock_info.h"

#include "erp/models/erp_json.h"

namespace corvane {

using namespace erp_json;

StockInfo StockInfo::fromJson(const Json &json) {
    requireObject(json);
    StockInfo s;
    s.available = realOr(json, {"available"}, 0.0);
    s.stock = realOr(json, {"stock"}, 0.0);
    s.lot = boolOrFalse(json, {"lot"});
    s.series = boolOrFalse(json, {"series"});
    s.uuid = textOrEmpty(json, {"uuid"});
    s.status = intOrZero(json, {"status"});
    return s;
}

Json StockInfo::toJson() const {
    return Json{
        {"available", jsonReal(available)}, {"stock", jsonReal(stock)}, {"lot", lot}, {"series", series},
        {"uuid", jsonText(uuid)},           {"status", status},
    };
}

} // namespace corvane
