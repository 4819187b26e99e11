/*
 * Reads and writes the package query's answer, nested as the ERP sends it: an outer record holds a
 * list wrapper and the rules, and each wrapper entry holds one product. Each level reads its
 * children with their own fromJson and writes them through the matching toJson.
 */
#include "erp/models/product_mixer_details.h"

#include "records/json_read.h"

namespace corvane {

ProductDetails ProductDetails::fromJson(const Json &json) {
    requireObject(json);
    ProductDetails d;
    d.product = readObjectMember(json, {"product"}, Product::fromJson);
    return d;
}

Json ProductDetails::toJson() const {
    return withoutNulls({{"product", jsonRecord(product)}});
}

ProductMixerDetailsList ProductMixerDetailsList::fromJson(const Json &json) {
    requireObject(json);
    ProductMixerDetailsList l;
    // A member that is not a list stays absent here instead of becoming an empty list, so a reader
    // of this record must test for both, as Conversor::getDetailsByPaquete does.
    const JsonField field = findField(json, {"products"});
    if (field && field.value->is_array())
        l.products = readObjectList(*field.value, ProductDetails::fromJson, field.key);
    return l;
}

Json ProductMixerDetailsList::toJson() const {
    return withoutNulls({{"products", jsonRecords(products)}});
}

ProductMixerDetails ProductMixerDetails::fromJson(const Json &json) {
    requireObject(json);
    ProductMixerDetails d;
    d.mixerDetails = readObjectMember(json, {"mixerDetails"}, ProductMixerDetailsList::fromJson);
    const JsonField field = findField(json, {"mixers"});
    if (field && field.value->is_array())
        d.mixers = readObjectList(*field.value, MixersDetails::fromJson, field.key);
    return d;
}

Json ProductMixerDetails::toJson() const {
    return withoutNulls({{"mixerDetails", jsonRecord(mixerDetails)}, {"mixers", jsonRecords(mixers)}});
}

} // namespace corvane
