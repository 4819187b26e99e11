/*
 * Reads the answers of the product queries into one holder and writes that holder back to JSON.
 * Reading sends all five members through one helper, which gives each list element to the reader
 * of its own type. A second way in builds the holder without an answer.
 */
#include "erp/models/product_list.h"

#include "records/json_read.h"

namespace corvane {

namespace {

// T comes from the reader's return type, so Price::fromJson yields a vector of Price. A missing
// key or a value such as {} gives an empty list, never an absent one.
template <typename Reader> auto listIfArray(const Json &json, std::string_view key, Reader &&reader) {
    const JsonField field = findField(json, {key});
    using T = std::decay_t<decltype(reader(json))>;
    if (field && field.value->is_array())
        return readObjectList(*field.value, reader, field.key);
    return std::vector<T>{};
}

} // namespace

ProductList ProductList::fromJson(const Json &json) {
    requireObject(json);
    ProductList l;
    l.productList = listIfArray(json, "productList", Product::fromJson);
    l.deletedProductList = listIfArray(json, "deletedProductList", Product::fromJson);
    l.products = listIfArray(json, "products", Product::fromJson);
    l.pricesForProducts = listIfArray(json, "pricesForProducts", Price::fromJson);
    l.listImages = listIfArray(json, "listImages", ImageProduct::fromJson);
    return l;
}

ProductList ProductList::emptyAnswer() {
    ProductList l;
    l.products = std::vector<Product>{};
    l.pricesForProducts = std::vector<Price>{};
    return l;
}

Json ProductList::toJson() const {
    return withoutNulls({
        {"productList", jsonRecords(productList)},
        {"deletedProductList", jsonRecords(deletedProductList)},
        {"products", jsonRecords(products)},
        {"pricesForProducts", jsonRecords(pricesForProducts)},
        {"listImages", jsonRecords(listImages)},
    });
}

} // namespace corvane
