/*
 * Holds the two list lookups of the ERP readers; both throw through throwWrongKind when the member
 * is not a list.
 */
#include "erp/models/erp_json.h"

#include "core/json/base_model.h"

namespace corvane::erp_json {

std::optional<QStringList> optionalTextList(const Json &object, std::string_view key) {
    const JsonField field = findField(object, {key});
    if (!field)
        return std::nullopt;
    if (!field.value->is_array())
        throwWrongKind(field.key, QStringLiteral("lista"), *field.value);
    return stringListFromJson(*field.value);
}

const Json &arrayOrEmpty(const Json &object, std::string_view key) {
    // Static because the function returns a reference: a local array would be gone when the caller
    // uses it.
    static const Json empty = Json::array();
    const JsonField field = findField(object, {key});
    if (!field)
        return empty;
    if (!field.value->is_array())
        throwWrongKind(field.key, QStringLiteral("lista"), *field.value);
    // This refers to the member's own value, so the caller must keep the JSON alive meanwhile.
    return *field.value;
}

} // namespace corvane::erp_json
