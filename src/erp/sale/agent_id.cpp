/*
 * Wraps the agent query's answer, where an absent agent is written as an explicit null.
 */
#include "erp/sale/agent_id.h"

#include "records/json_read.h"

namespace corvane {

AgentId AgentId::fromJson(const Json &json) {
    requireObject(json);
    AgentId a;
    a.agentId = readObjectMember(json, {"agentId"}, Agent::fromJson);
    return a;
}

Json AgentId::toJson() const {
    return Json{{"agentId", jsonRecord(agentId)}};
}

} // namespace corvane
