#pragma once

#include "core/json/json.h"

#include <QString>

#include <vector>

namespace corvane {

// One cash register of the ERP.
struct CashRegisters {
    QString name{};
    QString uuid{};
    bool deletable = false;
    bool inUse = false;
    QString status{};

    static CashRegisters fromJson(const Json &json);
    Json toJson() const;
};

// The answer of the cash-register query: "cashRegisters" must be a list when present.
struct CashRegistersList {
    std::vector<CashRegisters> cashRegisters{};

    static CashRegistersList fromJson(const Json &json);
    Json toJson() const;
};

} // namespace corvane
