/*
 * Reads and writes departments, alone or as the department query's list; nested categories go
 * through Categoria::fromJson.
 */
#include "erp/models/department.h"

#include "erp/models/erp_json.h"

namespace corvane {

using namespace erp_json;

Department Department::fromJson(const Json &json) {
    requireObject(json);
    Department d;
    d.uuid = textOrEmpty(json, {"uuid"});
    d.name = textOrEmpty(json, {"name"});
    d.order = readLenientInt(json, {"order"});
    // An absent list reads as empty, but a member of another kind throws and so fails the whole
    // department.
    d.categories = readObjectList(arrayOrEmpty(json, "categories"), Categoria::fromJson, "categories");
    return d;
}

Json Department::toJson() const {
    Json out = Json::object();
    if (!uuid.isEmpty())
        out["uuid"] = uuid.toStdString();
    if (!name.isEmpty())
        out["name"] = name.toStdString();
    // The test is for presence, not for value: an order of 0 is written, and only an unset one is
    // left out.
    if (order)
        out["order"] = *order;
    if (!categories.empty())
        out["categories"] = jsonRecords(categories);
    return out;
}

DepartmentList DepartmentList::fromJson(const Json &json) {
    requireObject(json);
    DepartmentList l;
    l.departmentList = readObjectList(arrayOrEmpty(json, "departmentList"), Department::fromJson, "departmentList");
    return l;
}

Json DepartmentList::toJson() const {
    return Json{{"departmentList", jsonRecords(departmentList)}};
}

} // namespace corvane
