/*
 * Reads and writes the component rules of packages, singly, as a plain array, or grouped under
 * "mixers". Both list forms pass through listMixersFromJson, so a rule is read the same way in
 * each.
 */
#include "erp/models/mixer.h"

#include "erp/models/erp_json.h"

namespace corvane {

using namespace erp_json;

Mixer Mixer::fromJson(const Json &json) {
    requireObject(json);
    Mixer m;
    // Numbers and flags go through the lenient readers, but the ids and the tag name must be texts
    // when present.
    m.quantity = readLenientInt(json, {"quantity"});
    m.included = readLenientBool(json, {"included"});
    m.print = readLenientBool(json, {"print"});
    m.selections = readLenientInt(json, {"selections"});
    m.id = textAsIs(json, {"id"});
    m.parentId = textAsIs(json, {"parentId"});
    m.productId = textAsIs(json, {"productId"});
    m.order = readLenientInt(json, {"order"});
    m.maximum = readLenientInt(json, {"maximum"});
    m.minimum = readLenientInt(json, {"minimum"});
    m.totalIncluded = readLenientInt(json, {"totalIncluded"});
    m.tagName = textAsIs(json, {"tagName"});
    return m;
}

Json Mixer::toJson() const {
    // Unset optionals become null and are then removed. The two flags are plain bools, so they
    // stay in the output even when false.
    return withoutNulls({
        {"quantity", jsonInt(quantity)},
        {"included", included},
        {"print", print},
        {"selections", jsonInt(selections)},
        {"id", jsonText(id)},
        {"parentId", jsonText(parentId)},
        {"productId", jsonText(productId)},
        {"order", jsonInt(order)},
        {"maximum", jsonInt(maximum)},
        {"minimum", jsonInt(minimum)},
        {"totalIncluded", jsonInt(totalIncluded)},
        {"tagName", jsonText(tagName)},
    });
}

MixersDetails MixersDetails::fromJson(const Json &json) {
    requireObject(json);
    MixersDetails d;
    const JsonField field = findField(json, {"mixers"});
    // Anything but a list leaves the group unset, which the writer then omits; an empty array
    // gives a set but empty vector.
    if (field && field.value->is_array())
        d.mixers = listMixersFromJson(*field.value);
    return d;
}

Json MixersDetails::toJson() const {
    return withoutNulls({{"mixers", jsonRecords(mixers)}});
}

std::vector<Mixer> listMixersFromJson(const Json &array) {
    return readObjectList(array, Mixer::fromJson);
}

} // namespace corvane
