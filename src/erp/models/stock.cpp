/*
 * Converts one warehouse stock record between JSON and its struct. Reading fills gaps with
 * defaults, zero for numbers, false for flags and empty for texts, so a later write gives those
 * defaults out as values.
 */
#include "erp/models/stock.h"

#include "core/async/clock.h"
#include "erp/models/erp_json.h"

namespace corvane {

using namespace erp_json;

Stock Stock::fromJson(const Json &json) {
    requireObject(json);
    Stock s;
    s.uuid = textOrEmpty(json, {"uuid"});
    // The one text that can stay absent, which keeps a missing warehouse distinct from an empty
    // one.
    s.warehouseId = textAsIs(json, {"warehouseId"});
    s.available = realOr(json, {"available"}, 0.0);
    s.maxStock = realOr(json, {"maxStock"}, 0.0);
    s.minStock = realOr(json, {"minStock"}, 0.0);
    s.stock = realOr(json, {"stock"}, 0.0);
    s.lot = boolOrFalse(json, {"lot"});
    s.series = boolOrFalse(json, {"series"});
    // Reading the same undated answer twice gives two different times, so this field cannot serve
    // to compare records.
    s.created = readLenientDate(json, {"created"}).value_or(Clock::nowLocal());
    s.status = intOrZero(json, {"status"});
    s.localization1 = textOrEmpty(json, {"localization1"});
    s.localization2 = textOrEmpty(json, {"localization2"});
    s.localization3 = textOrEmpty(json, {"localization3"});
    return s;
}

Json Stock::toJson() const {
    return withoutNulls({
        {"uuid", jsonText(uuid)},
        {"warehouseId", jsonText(warehouseId)},
        {"available", jsonReal(available)},
        {"maxStock", jsonReal(maxStock)},
        {"minStock", jsonReal(minStock)},
        {"stock", jsonReal(stock)},
        {"lot", lot},
        {"series", series},
        {"created", jsonDate(created)},
        {"status", status},
        {"localization1", jsonText(localization1)},
        {"localization2", jsonText(localization2)},
        {"localization3", jsonText(localization3)},
    });
}

} // namespace corvane
