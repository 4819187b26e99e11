#pragma once

#include "erp/sale/phone_number.h"

#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

// The sale records posted to the ERP. Written only; each writer follows the member order below.

// One component of a package line. Drops empty members.
struct ProductDetailSale {
    QString uuid{};
    QString sku{};
    std::optional<qint64> quantity{};
    std::optional<qint64> selections{};
    QString description{};
    std::optional<bool> print{};
    QString unit{};
    qint64 type = 0;

    Json toJson() const;
    bool operator==(const ProductDetailSale &) const = default;
};

// One product line of a sale. Amount members are texts of real numbers. Drops empty members.
struct ProductSale {
    QString uuid{};
    QString sku{};
    qint64 type = 0; // 2 marks a package
    QString description{};
    QString unit{};
    QString quantity{};
    QString priceBaseTax{};
    QString priceTax{};
    QString amountTax{};
    std::optional<double> purchasePriceTax{};
    std::optional<QStringList> taxesIds{};
    std::optional<std::vector<ProductDetailSale>> detail{};

    Json toJson() const;
};

// The payment of a sale: the ERP payment type and the amount with exactly two decimals.
// Drops empty members.
struct Payment {
    std::optional<QString> paymentId{};
    std::optional<QString> amount{};

    Json toJson() const;
};

// The employee block of a sale. Writes nulls.
struct Employee {
    std::optional<QString> uuid{};
    std::optional<QString> name{};
    std::optional<QString> email{};
    std::optional<QString> position{};
    std::optional<std::vector<PhoneNumber>> phoneNumbers{};

    Json toJson() const;
};

// The ERP sale document posted to "sale/v1/sale". Drops empty members.
struct Sale {
    std::optional<QString> uuid{};
    std::optional<QString> type{};
    std::optional<double> decimals{};
    std::optional<QString> isoCurrency{};
    std::optional<QString> opMode{};
    std::optional<double> total{};
    std::optional<QString> serie{};
    std::optional<QString> comment{};
    std::optional<QString> timeZone{};
    std::optional<QString> cashRegisterUuid{};
    std::vector<ProductSale> products{};
    std::vector<Payment> payments{};
    std::optional<Employee> employee{};

    Json toJson() const;
};

// The body of the cancel call "documents/v1/sale/cancel". Drops empty members.
struct SaleCancel {
    std::optional<QString> uuid{};
    std::optional<QString> cashRegisterUuid{};

    Json toJson() const;
};

// Compact JSON texts. Throw JsonWriteError when an amount is not finite (a document that
// can not be sent).
QString saleToJson(const Sale &sale);
QString saleCancelToJson(const SaleCancel &cancel);

} // namespace corvane
