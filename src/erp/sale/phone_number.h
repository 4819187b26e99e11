#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One phone number of an ERP user or of the employee block of a sale.
struct PhoneNumber {
    std::optional<QString> phoneType{};
    std::optional<QString> phoneCode{};
    std::optional<QString> phoneNumber{};

    // Each key a text or absent (JsonReadError otherwise).
    static PhoneNumber fromJson(const Json &json);
    // The three keys, nulls written.
    Json toJson() const;
};

// A JSON array of objects, each read as a PhoneNumber.
std::vector<PhoneNumber> phoneNumbersListFromJson(const Json &array);

} // namespace corvane
