#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace corvane {

// One ERP agent (a seller with credit). Texts default to "" and must be texts when present;
// the whole numbers must be whole numbers when present. The writer writes every member.
struct Agent {
    QString alias{};
    QString key{};
    QString name{};
    QString uuid{};
    std::optional<qint64> type{};
    std::optional<qint64> priceNumber{};

    static Agent fromJson(const Json &json);
    Json toJson() const;
};

} // namespace corvane
