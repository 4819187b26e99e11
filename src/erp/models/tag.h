#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One ERP tag. Every member is a text when present. The writer leaves out absent members.
struct Tag {
    std::optional<QString> usageCount{};
    std::optional<QString> categoryId{};
    std::optional<QString> categoryName{};
    std::optional<QString> name{};
    std::optional<QString> parentId{};
    std::optional<QString> uuid{};
    std::optional<QString> value{};

    static Tag fromJson(const Json &json);
    Json toJson() const;
};

// One tag category. The writer leaves out absent members.
struct TagCategory {
    std::optional<QString> uuid{};
    std::optional<QString> name{};
    std::optional<qint64> type{};

    static TagCategory fromJson(const Json &json);
    Json toJson() const;
};

// The answer of the tag query: a member that is not a list reads as none.
struct TagList {
    std::optional<std::vector<Tag>> tagList{};
    std::optional<std::vector<TagCategory>> tagCategoryList{};

    static TagList fromJson(const Json &json);
    Json toJson() const;
};

} // namespace corvane
