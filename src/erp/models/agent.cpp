/*
 * Turns an agent's JSON object into the struct and back, with requireObject run ahead of the
 * member reads.
 */
#include "erp/models/agent.h"

#include "erp/models/erp_json.h"

namespace corvane {

using namespace erp_json;

Agent Agent::fromJson(const Json &json) {
    requireObject(json);
    Agent a;
    a.alias = textOrEmpty(json, {"alias"});
    a.key = textOrEmpty(json, {"key"});
    a.name = textOrEmpty(json, {"name"});
    a.uuid = textOrEmpty(json, {"uuid"});
    // Both numbers stay optional, so one that was absent is written back as null and not as 0.
    a.type = readInt(json, {"type"});
    a.priceNumber = readInt(json, {"priceNumber"});
    return a;
}

Json Agent::toJson() const {
    return Json{{"alias", jsonText(alias)}, {"key", jsonText(key)},   {"name", jsonText(name)},
                {"type", jsonInt(type)},    {"uuid", jsonText(uuid)}, {"priceNumber", jsonInt(priceNumber)}};
}

} // namespace corvane
