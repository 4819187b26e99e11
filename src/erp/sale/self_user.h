#pragma once

#include "erp/sale/phone_number.h"

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// The current ERP user (answer of "company/v1/user/self"): the seller of the sale documents.
struct SelfUser {
    std::optional<QString> uuid{};
    std::optional<QString> firstName{};
    std::optional<QString> lastName{};
    std::optional<QString> alias{};
    std::optional<qint64> status{};
    std::optional<QString> accountMail{};
    std::optional<QString> userTypeName{};
    std::optional<std::vector<PhoneNumber>> phoneNumbers{};

    // Strict kinds: texts must be texts, "status" a whole number, "admin" a truth value and
    // "countryCode", "countryName", "userTypeUuid" texts when present (JsonReadError otherwise).
    static SelfUser fromJson(const Json &json);
    // "uuid", "first_name", "last_name", "alias", "status"; nulls written.
    Json toJson() const;
};

SelfUser selfUserFromJson(const QString &text);

} // namespace corvane
