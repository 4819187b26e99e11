#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace corvane {

// An ERP sale document read back by its id. Texts take any JSON value in its text form.
struct SaleConsult {
    std::optional<QString> id{};
    std::optional<QString> uuid{};
    std::optional<QString> folio{};
    std::optional<qint64> branchId{};
    std::optional<QString> serieFolio{};
    QString type = QStringLiteral("SALE");
    double decimals = 2.0;
    QString serie{};
    QString timeZone = QStringLiteral("America/Mexico_City");
    QString cashRegisterUuid{};
    QString isoCurrency = QStringLiteral("MXN");
    std::optional<QString> predPaymentId{};
    std::optional<QString> userAccount{};
    std::optional<QString> userAlias{};
    std::optional<QString> userUuid{};
    double total = 0.0;
    std::optional<QString> status{}; // "CANCELED" marks a cancelled document

    bool isCancelled() const { return status && *status == QLatin1String("CANCELED"); }

    static SaleConsult fromJson(const Json &json);
    Json toJson() const; // drops empty members
};

// The data of the consult query.
struct SaleConsultRes {
    std::optional<SaleConsult> generatedV2{};

    // A present "generatedV2" that is not an object fails (JsonReadError).
    static SaleConsultRes fromJson(const Json &json);
    Json toJson() const;
};

} // namespace corvane
