/*
 * Reads and writes product images. The list goes out as encoded text inside a JSON member, while
 * it is read from a real array.
 */
#include "erp/models/image_product.h"

#include "erp/models/erp_json.h"

namespace corvane {

using namespace erp_json;

ImageProduct ImageProduct::fromJson(const Json &json) {
    requireObject(json);
    ImageProduct i;
    i.uuid = textOrEmpty(json, {"uuid"});
    i.managed = boolOrFalse(json, {"managed"});
    i.selected = boolOrFalse(json, {"selected"});
    i.url = textOrEmpty(json, {"url"});
    return i;
}

Json ImageProduct::toJson() const {
    return Json{{"uuid", jsonText(uuid)}, {"managed", managed}, {"selected", selected}, {"url", jsonText(url)}};
}

ImageList ImageList::fromJson(const Json &json) {
    requireObject(json);
    ImageList l;
    const JsonField field = findField(json, {"listImages"});
    // An absent member or one of another kind leaves the list empty without an error; a bad
    // element inside a real array is still left to readObjectList.
    if (field && field.value->is_array())
        l.listImages = readObjectList(*field.value, ImageProduct::fromJson, field.key);
    return l;
}

Json ImageList::toJson() const {
    // The array is encoded to text first, so its quotes are escaped again when the outer object is
    // encoded.
    return Json{{"listImages", imageProductToJson(listImages).toStdString()}};
}

std::vector<ImageProduct> imageProductListFromJson(const Json &array) {
    return readObjectList(array, ImageProduct::fromJson);
}

QString imageProductToJson(const std::vector<ImageProduct> &images) {
    return encodeJson(jsonRecords(images));
}

} // namespace corvane
