/*
 * Reads the ERP's price lists and the answers that wrap them. A list without its uuid or name
 * throws, and so does a missing predetermined list.
 */
#include "erp/models/price_list.h"

#include "erp/models/erp_json.h"

namespace corvane {

using namespace erp_json;

namespace {

// Tells missing from empty: an absent or null member throws, but "" is accepted and returned.
QString requiredText(const Json &json, std::string_view key) {
    const std::optional<QString> value = readString(json, {key});
    // A string_view need not end in a zero byte, so its size is passed along when the key is put
    // into the message.
    if (!value)
        throw JsonReadError(
            QStringLiteral("Falta el valor requerido '%1'").arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
    return *value;
}

} // namespace

PriceList PriceList::fromJson(const Json &json) {
    requireObject(json);
    PriceList l;
    l.uuid = requiredText(json, "uuid");
    l.name = requiredText(json, "name");
    l.predetermined = boolOrFalse(json, {"predetermined"});
    return l;
}

PredeterminedPriceList PredeterminedPriceList::fromJson(const Json &json) {
    requireObject(json);
    // The member comes back as an optional, so its absence has to be turned into an error here.
    std::optional<PriceList> list = readObjectMember(json, {"predeterminedPriceList"}, PriceList::fromJson);
    if (!list)
        throw JsonReadError(QStringLiteral("Falta el valor requerido 'predeterminedPriceList'"));
    return PredeterminedPriceList{*list};
}

PriceLists PriceLists::fromJson(const Json &json) {
    requireObject(json);
    PriceLists l;
    const JsonField field = findField(json, {"priceLists"});
    if (field) {
        // Only an absent member may give an empty result; a value of another kind throws, so it
        // cannot pass for an ERP without price lists.
        if (!field.value->is_array())
            throwWrongKind(field.key, QStringLiteral("lista"), *field.value);
        l.priceLists = readObjectList(*field.value, PriceList::fromJson, field.key);
    }
    return l;
}

} // namespace corvane
