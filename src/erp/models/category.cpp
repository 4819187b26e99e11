/*
 * Reads and writes categories, alone or as the category query's list.
 */
#include "erp/models/category.h"

#include "erp/models/erp_json.h"

namespace corvane {

using namespace erp_json;

Category Category::fromJson(const Json &json) {
    requireObject(json);
    Category c;
    c.uuid = textOrEmpty(json, {"uuid"});
    c.name = textOrEmpty(json, {"name"});
    return c;
}

Json Category::toJson() const {
    // Starting from an object makes a category with both texts empty come out as {} and not as
    // null.
    Json out = Json::object();
    // Reading turns an absent text into "", so the two cases are one here and both leave the key
    // out.
    if (!uuid.isEmpty())
        out["uuid"] = uuid.toStdString();
    if (!name.isEmpty())
        out["name"] = name.toStdString();
    return out;
}

CategoryList CategoryList::fromJson(const Json &json) {
    requireObject(json);
    CategoryList l;
    l.categoryList = readObjectList(arrayOrEmpty(json, "categoryList"), Category::fromJson, "categoryList");
    return l;
}

Json CategoryList::toJson() const {
    return Json{{"categoryList", jsonRecords(categoryList)}};
}

} // namespace corvane
