#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace corvane {

// The ERP's answer to an accepted sale post.
struct SaleRes {
    std::optional<QString> id{};         // the ERP document id
    std::optional<QString> serieFolio{}; // the ERP's series and folio
    std::optional<QString> status{};

    // Each key a text or absent (JsonReadError otherwise).
    static SaleRes fromJson(const Json &json);
    Json toJson() const; // drops empty members
};

// Decodes the answer text; JsonReadError when it is not a JSON object of that shape.
SaleRes saleResFromJson(const QString &text);

} // namespace corvane
