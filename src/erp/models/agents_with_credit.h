#pragma once

#include "core/json/json.h"
#include "erp/models/agent.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One page of agents. "elements" that is not a list reads as none.
struct AgentsWithCredit {
    std::optional<bool> hasNext{};
    QString offset{};
    std::optional<std::vector<Agent>> elements{};

    static AgentsWithCredit fromJson(const Json &json);
    Json toJson() const; // every member, nulls included
};

// The answer of the agent query.
struct AgentsWithCreditRes {
    std::optional<AgentsWithCredit> agentsWithCredit{};

    static AgentsWithCreditRes fromJson(const Json &json);
    Json toJson() const; // "agentsWithCredit" written also when absent (null)
};

} // namespace corvane
