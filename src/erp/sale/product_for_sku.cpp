/*
 * Reads and writes a record of three independent parts, product, stock and price, each converted
 * by its own type.
 */
#include "erp/sale/product_for_sku.h"

#include "records/json_read.h"

namespace corvane {

ProductForSku ProductForSku::fromJson(const Json &json) {
    requireObject(json);
    ProductForSku p;
    // A missing member leaves its optional empty without affecting the other two, so each must be
    // tested before use.
    p.productForSku = readObjectMember(json, {"productForSku"}, Product::fromJson);
    p.stockForSku = readObjectMember(json, {"stockForSku"}, Stock::fromJson);
    p.pricesBySku = readObjectMember(json, {"pricesBySku"}, Price::fromJson);
    return p;
}

Json ProductForSku::toJson() const {
    return withoutNulls(Json{{"productForSku", jsonRecord(productForSku)},
                             {"stockForSku", jsonRecord(stockForSku)},
                             {"pricesBySku", jsonRecord(pricesBySku)}});
}

} // namespace corvane
