/*
 * Converts a tax between JSON and its struct; a missing rate reads as 0.0 and missing texts as
 * empty, so a reader cannot tell a missing rate from a zero one.
 */
#include "erp/models/tax.h"

#include "erp/models/erp_json.h"

namespace corvane {

using namespace erp_json;

Tax Tax::fromJson(const Json &json) {
    requireObject(json);
    Tax t;
    t.rate = realOr(json, {"rate"}, 0.0);
    t.claveSat = textOrEmpty(json, {"claveSat"});
    t.name = textOrEmpty(json, {"name"});
    t.type = textOrEmpty(json, {"type"});
    t.uuid = textOrEmpty(json, {"uuid"});
    return t;
}

Json Tax::toJson() const {
    return withoutNulls({
        {"rate", jsonReal(rate)},
        {"claveSat", jsonText(claveSat)},
        {"name", jsonText(name)},
        {"type", jsonText(type)},
        {"uuid", jsonText(uuid)},
    });
}

} // namespace corvane
