#pragma once

#include "core/json/json.h"
#include "records/categoria.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One ERP department. Its categories are read (as catalogue categories) but not used. The
// writer leaves out absent and empty members.
struct Department {
    QString uuid{};
    QString name{};
    std::optional<qint64> order{};
    std::vector<Categoria> categories{};

    static Department fromJson(const Json &json);
    Json toJson() const;
};

// The answer of the department query: "departmentList" must be a list when present.
struct DepartmentList {
    std::vector<Department> departmentList{};

    static DepartmentList fromJson(const Json &json);
    Json toJson() const;
};

} // namespace corvane
