/*
 * Reads and writes the ERP's tags, their categories and the answer that carries both lists.
 * Members are optional throughout, so a missing value stays missing on the way in and is dropped
 * again on the way out.
 */
#include "erp/models/tag.h"

#include "erp/models/erp_json.h"

namespace corvane {

Tag Tag::fromJson(const Json &json) {
    requireObject(json);
    Tag t;
    // The count is kept as text like the other members, so a caller that needs a number has to
    // convert it and handle absence.
    t.usageCount = readString(json, {"usageCount"});
    t.categoryId = readString(json, {"categoryId"});
    t.categoryName = readString(json, {"categoryName"});
    t.name = readString(json, {"name"});
    t.parentId = readString(json, {"parentId"});
    t.uuid = readString(json, {"uuid"});
    t.value = readString(json, {"value"});
    return t;
}

Json Tag::toJson() const {
    return withoutNulls({
        {"categoryId", jsonText(categoryId)},
        {"categoryName", jsonText(categoryName)},
        {"name", jsonText(name)},
        {"uuid", jsonText(uuid)},
        {"usageCount", jsonText(usageCount)},
        {"parentId", jsonText(parentId)},
        {"value", jsonText(value)},
    });
}

TagCategory TagCategory::fromJson(const Json &json) {
    requireObject(json);
    TagCategory c;
    c.uuid = readString(json, {"uuid"});
    c.name = readString(json, {"name"});
    // The one numeric member of a category; absent stays distinct from zero.
    c.type = readInt(json, {"type"});
    return c;
}

Json TagCategory::toJson() const {
    return withoutNulls({{"uuid", jsonText(uuid)}, {"name", jsonText(name)}, {"type", jsonInt(type)}});
}

TagList TagList::fromJson(const Json &json) {
    requireObject(json);
    TagList l;
    // The two lists are read independently: an answer with just "tagList" leaves tagCategoryList
    // absent, and toJson then writes no key for it.
    const JsonField tags = findField(json, {"tagList"});
    if (tags && tags.value->is_array())
        l.tagList = readObjectList(*tags.value, Tag::fromJson, tags.key);
    const JsonField categories = findField(json, {"tagCategoryList"});
    if (categories && categories.value->is_array())
        l.tagCategoryList = readObjectList(*categories.value, TagCategory::fromJson, categories.key);
    return l;
}

Json TagList::toJson() const {
    return withoutNulls({{"tagList", jsonRecords(tagList)}, {"tagCategoryList", jsonRecords(tagCategoryList)}});
}

} // namespace corvane
