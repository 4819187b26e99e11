/*
 * Holds the fixed payment-form table and writes its rows as JSON.
 */
#include "erp/models/forma_pago_sat.h"

namespace corvane {

Json FormaPagoSat::toJson() const {
    return Json{{"ClaveSAT", claveSat.toStdString()},
                {"ClaveVelnor", claveVelnor.toStdString()},
                {"Nombre", nombre.toStdString()}};
}

// Builds a new vector on each call, so a caller may change its copy freely. The rows are filled by
// position in the order claveSat, claveVelnor, nombre; all three are texts, so reordering the
// struct's fields would still compile and mix them up.
std::vector<FormaPagoSat> FormaPagoSat::table() {
    return {
        {QStringLiteral("01"), QStringLiteral("CASH"), QStringLiteral("Efectivo")},
        {QStringLiteral("02"), QStringLiteral("CHECK"), QStringLiteral("Cheque nominativo")},
        {QStringLiteral("03"), QStringLiteral("ELECTRONIC_TRANSFER"),
         QStringLiteral("Transferencia electrónica de fondos")},
        {QStringLiteral("04"), QStringLiteral("CREDIT_CARD"), QStringLiteral("Tarjeta de crédito")},
        {QStringLiteral("08"), QStringLiteral("GROCERY_VOUCHER"), QStringLiteral("Vales de despensa")},
        {QStringLiteral("28"), QStringLiteral("DEBIT_CARD"), QStringLiteral("Tarjeta de débito")},
    };
}

} // namespace corvane
