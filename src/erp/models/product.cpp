/*
 * Reads and writes ERP products with their prices, stock and package contents. The types are
 * recursive: a Product may hold a ComboMixer, which holds Products, whose elements are read by
 * Product::fromJson again, so the depth follows the nesting of the JSON. Errors raised inside
 * nested lists are caught and rethrown with the member or index added, so the message can lead to
 * the failing element.
 */
#include "erp/models/product.h"

#include "core/json/base_model.h"
#include "erp/models/erp_json.h"

namespace corvane {

using namespace erp_json;

namespace {

// An absent map gives none, an empty object gives a set but empty map, and another kind throws.
std::optional<PriceMap> readPriceMap(const Json &json) {
    const JsonField field = findField(json, {"prices"});
    if (!field)
        return std::nullopt;
    if (!field.value->is_object())
        throwWrongKind(field.key, QStringLiteral("objeto"), *field.value);
    PriceMap map;
    map.entries.reserve(field.value->size());
    for (auto it = field.value->begin(); it != field.value->end(); ++it)
        map.entries.emplace_back(QString::fromStdString(it.key()), BaseModel::toDouble(it.value()).value_or(0.0));
    return map;
}

// Unwraps one list element, whose product sits under "product". An element that is not an object,
// or has no product, gives a blank one instead of being dropped, so positions are kept: with three
// elements and no product in the second, the result has three entries with a blank at index 1.
Product productOfElement(const Json &element) {
    if (!element.is_object())
        return Product::blank();
    const JsonField field = findField(element, {"product"});
    if (!field)
        return Product::blank();
    if (!field.value->is_object())
        throwWrongKind(field.key, QStringLiteral("objeto"), *field.value);
    return Product::fromJson(*field.value);
}

} // namespace

// Searches in order and returns a pointer into entries, or null for an unknown key. The pointer is
// valid only until entries changes or the map goes away.
const double *PriceMap::find(const QString &key) const {
    for (const auto &[k, v] : entries)
        if (k == key)
            return &v;
    return nullptr;
}

// Accepts either an object with a "products" array or the bare array itself. Any other input gives
// an empty list, not an error, so ComboMixer can pass on its member whatever its kind.
Products Products::fromJson(const Json &json) {
    const Json *list = nullptr;
    if (json.is_object()) {
        const auto it = json.find("products");
        if (it != json.end() && it->is_array())
            list = &*it;
    } else if (json.is_array()) {
        list = &json;
    }
    Products p;
    if (!list)
        return p;
    p.products.reserve(list->size());
    size_t index = 0;
    for (const Json &element : *list) {
        try {
            p.products.push_back(productOfElement(element));
        } catch (const JsonReadError &e) {
            // The index counts elements from 0, blanks included, so it matches the position in the
            // source array.
            json_detail::rethrowInElement(e, "products", index);
        }
        ++index;
    }
    return p;
}

Json Products::toJson() const {
    // The products are written directly as elements, without the "product" wrapper that
    // productOfElement unwraps.
    return Json{{"products", jsonRecords(products)}};
}

ComboMixer ComboMixer::fromJson(const Json &json) {
    requireObject(json);
    ComboMixer c;
    const JsonField mixers = findField(json, {"mixers"});
    // Rules that are not a list are ignored, but a bad element within a real list still throws.
    if (mixers && mixers.value->is_array())
        c.mixers = listMixersFromJson(*mixers.value);
    const JsonField products = findField(json, {"products"});
    if (products) {
        try {
            c.products = Products::fromJson(*products.value);
        } catch (const JsonReadError &e) {
            // Adds the outer member's name to an error that already carries the index from
            // Products::fromJson.
            json_detail::rethrowInMember(e, "products");
        }
    }
    return c;
}

Json ComboMixer::toJson() const {
    return Json{{"mixers", jsonRecords(mixers)}, {"products", products.toJson()}};
}

Product Product::fromJson(const Json &json) {
    requireObject(json);
    Product p;
    p.uuid = textOrEmpty(json, {"uuid"});
    p.sku = textOrEmpty(json, {"sku"});
    p.description = textOrEmpty(json, {"description"});
    p.details = textOrEmpty(json, {"details"});
    p.categoryUuid = textOrEmpty(json, {"categoryUuid"});
    p.departmentUuid = textOrEmpty(json, {"departmentUuid"});
    p.imageUrl = textOrEmpty(json, {"imageUrl"});
    p.saleable = boolOrFalse(json, {"saleable"});
    p.salesUnitUuid = textOrEmpty(json, {"salesUnitUuid"});
    p.available = readLenientDouble(json, {"available"});
    p.stock = readLenientDouble(json, {"stock"});
    // An absent type becomes 0, and 0 is then written out, while absent stock figures stay unset
    // and are left out.
    p.type = intOrZero(json, {"type"});
    p.prices = readPriceMap(json);
    p.weight = readLenientDouble(json, {"weight"});
    p.autoWeigh = readLenientBool(json, {"autoWeigh"});
    p.bulk = readLenientBool(json, {"bulk"});
    p.priceList = readObjectMember(json, {"priceList"}, PriceListProduct::fromJson);
    p.stockInfo = readObjectMember(json, {"stockInfo"}, StockInfo::fromJson);
    // Absent tags and an empty list both end up as an empty list here.
    p.tags = optionalTextList(json, "tags").value_or(QStringList());
    p.mixers = readObjectMember(json, {"mixers"}, ComboMixer::fromJson);
    return p;
}

Json Product::toJson() const {
    // Starts as null, so a product without a price map loses the "prices" key in withoutNulls; a
    // map with no entries becomes {} instead.
    Json priceJson;
    if (prices) {
        priceJson = Json::object();
        for (const auto &[key, value] : prices->entries)
            priceJson[key.toStdString()] = value;
    }
    return withoutNulls({
        {"uuid", jsonText(uuid)},
        {"sku", jsonText(sku)},
        {"description", jsonText(description)},
        {"details", jsonText(details)},
        {"categoryUuid", jsonText(categoryUuid)},
        {"departmentUuid", jsonText(departmentUuid)},
        {"imageUrl", jsonText(imageUrl)},
        {"saleable", saleable},
        {"salesUnitUuid", jsonText(salesUnitUuid)},
        {"available", jsonReal(available)},
        {"stock", jsonReal(stock)},
        {"type", type},
        {"prices", priceJson},
        {"weight", jsonReal(weight)},
        {"autoWeigh", autoWeigh},
        {"bulk", bulk},
        {"priceList", jsonRecord(priceList)},
        {"stockInfo", jsonRecord(stockInfo)},
        {"tags", jsonTextList(tags)},
        {"mixers", jsonRecord(mixers)},
    });
}

// Expects the product objects themselves as elements, not wrapped ones as in Products::fromJson,
// and puts no blanks in for bad elements.
std::vector<Product> productsListFromJson(const Json &array) {
    return readObjectList(array, Product::fromJson);
}

} // namespace corvane
