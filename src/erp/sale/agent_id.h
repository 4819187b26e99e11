#pragma once

#include "erp/models/agent.h"

#include "core/json/json.h"

#include <optional>

namespace corvane {

// The data of the agent query: one agent or none.
struct AgentId {
    std::optional<Agent> agentId{};

    static AgentId fromJson(const Json &json);
    Json toJson() const; // nulls written
};

} // namespace corvane
