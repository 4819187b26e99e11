/*
 * Reads and writes the agent query's answer as two nested records: the outer reader hands its
 * member to AgentsWithCredit::fromJson, which builds the list through Agent::fromJson.
 */
#include "erp/models/agents_with_credit.h"

#include "erp/models/erp_json.h"

namespace corvane {

using namespace erp_json;

AgentsWithCredit AgentsWithCredit::fromJson(const Json &json) {
    requireObject(json);
    AgentsWithCredit a;
    a.hasNext = readBool(json, {"hasNext"});
    a.offset = textOrEmpty(json, {"offset"});
    const JsonField elements = findField(json, {"elements"});
    // A member of another kind leaves the optional unset without an error, while an empty array
    // sets it to an empty vector.
    if (elements && elements.value->is_array())
        a.elements = readObjectList(*elements.value, Agent::fromJson, elements.key);
    return a;
}

Json AgentsWithCredit::toJson() const {
    return Json{{"hasNext", jsonBool(hasNext)}, {"offset", jsonText(offset)}, {"elements", jsonRecords(elements)}};
}

AgentsWithCreditRes AgentsWithCreditRes::fromJson(const Json &json) {
    requireObject(json);
    AgentsWithCreditRes r;
    r.agentsWithCredit = readObjectMember(json, {"agentsWithCredit"}, AgentsWithCredit::fromJson);
    return r;
}

Json AgentsWithCreditRes::toJson() const {
    return Json{{"agentsWithCredit", jsonRecord(agentsWithCredit)}};
}

} // namespace corvane
