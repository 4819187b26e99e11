#pragma once

#include "core/json/json.h"

#include <QString>

#include <vector>

namespace corvane {

// One payment option of the ERP. The numbers are cut to whole numbers.
struct PaymentOptions {
    bool banked = false;
    bool predetermined = false;
    qint64 paymentOptionId = 0;
    qint64 status = 0;
    QString claveSat{};

    static PaymentOptions fromJson(const Json &json);
    Json toJson() const;
};

// The answer of the payment-option query: "paymentOptions" must be a list when present.
struct PaymentOptionsList {
    std::vector<PaymentOptions> paymentOptions{};

    static PaymentOptionsList fromJson(const Json &json);
    Json toJson() const;
};

} // namespace corvane
