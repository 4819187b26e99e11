#pragma once

#include "core/json/json.h"

#include <QString>

#include <vector>

namespace corvane {

// One ERP category. The writer leaves out empty members.
struct Category {
    QString uuid{};
    QString name{};

    static Category fromJson(const Json &json);
    Json toJson() const;
};

// The answer of the category query: "categoryList" must be a list when present.
struct CategoryList {
    std::vector<Category> categoryList{};

    static CategoryList fromJson(const Json &json);
    Json toJson() const;
};

} // namespace corvane
