#pragma once

#include "core/json/json.h"

#include <QString>

#include <vector>

namespace corvane {

// One row of the SAT payment-form table: the SAT key, the ERP's payment type and the name.
struct FormaPagoSat {
    QString claveSat{};
    QString claveVelnor{};
    QString nombre{};

    // "ClaveSAT", "ClaveVelnor", "Nombre".
    Json toJson() const;

    // The six rows the converter holds, in order: 01 cash, 02 cheque, 03 transfer, 04 credit
    // card, 08 grocery vouchers, 28 debit card.
    static std::vector<FormaPagoSat> table();
};

} // namespace corvane
