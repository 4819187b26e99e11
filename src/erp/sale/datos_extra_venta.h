#pragma once

#include "erp/models/tax.h"

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One ERP unit of measure.
struct Unit {
    std::optional<QString> claveSat{};
    QString name{};
    QString shortName{};
    QString uuid{};

    static Unit fromJson(const Json &json);
    Json toJson() const; // drops empty members
};

// The ERP's unit and tax lists, loaded once per converter for the sale documents.
struct DatosExtraVenta {
    std::optional<std::vector<Tax>> taxList{};
    std::optional<std::vector<Unit>> unitList{};

    // A member that is a list is read element by element (each must be an object); any other
    // value gives none.
    static DatosExtraVenta fromJson(const Json &json);
    Json toJson() const; // drops empty members
};

} // namespace corvane
