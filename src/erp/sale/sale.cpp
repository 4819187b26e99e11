/*
 * Builds the JSON texts for posting and cancelling a sale. saleToJson starts at Sale::toJson,
 * which gathers the product lines, the payments and the employee block, each converted by its own
 * record, and then encodes the finished tree. A null stands for "no value" along the way: the
 * writers here drop such keys with withoutNulls, except Employee::toJson, which keeps them.
 */
#include "erp/sale/sale.h"

#include "records/json_read.h"

namespace corvane {

// type is a plain integer and is written even when 0. A print of false is a value and stays in the
// output; only an unset print is dropped.
Json ProductDetailSale::toJson() const {
    return withoutNulls(Json{{"uuid", jsonText(uuid)},
                             {"sku", jsonText(sku)},
                             {"quantity", jsonInt(quantity)},
                             {"selections", jsonInt(selections)},
                             {"description", jsonText(description)},
                             {"print", jsonBool(print)},
                             {"unit", jsonText(unit)},
                             {"type", type}});
}

Json ProductSale::toJson() const {
    // A default-constructed Json is null, so a line without detail loses the "detail" key in
    // withoutNulls.
    Json details;
    if (detail)
        details = jsonRecords(*detail);
    return withoutNulls(Json{{"uuid", jsonText(uuid)},
                             {"sku", jsonText(sku)},
                             {"type", type},
                             {"description", jsonText(description)},
                             {"unit", jsonText(unit)},
                             {"quantity", jsonText(quantity)},
                             {"priceBaseTax", jsonText(priceBaseTax)},
                             {"priceTax", jsonText(priceTax)},
                             {"amountTax", jsonText(amountTax)},
                             {"purchasePriceTax", jsonReal(purchasePriceTax)},
                             {"taxesIds", jsonTextList(taxesIds)},
                             {"detail", std::move(details)}});
}

Json Payment::toJson() const {
    return withoutNulls(Json{{"paymentId", jsonText(paymentId)}, {"amount", jsonText(amount)}});
}

// Without a phone list, phones stays null and the object still carries "phoneNumbers": null, as
// nothing here strips it.
Json Employee::toJson() const {
    Json phones;
    if (phoneNumbers)
        phones = jsonRecords(*phoneNumbers);
    return Json{{"uuid", jsonText(uuid)},
                {"name", jsonText(name)},
                {"email", jsonText(email)},
                {"position", jsonText(position)},
                {"phoneNumbers", std::move(phones)}};
}

Json Sale::toJson() const {
    // An unset employee removes the whole "employee" key, whereas an Employee with no members set
    // is written as an object of five nulls.
    return withoutNulls(Json{{"uuid", jsonText(uuid)},
                             {"type", jsonText(type)},
                             {"decimals", jsonReal(decimals)},
                             {"isoCurrency", jsonText(isoCurrency)},
                             {"opMode", jsonText(opMode)},
                             {"total", jsonReal(total)},
                             {"serie", jsonText(serie)},
                             {"comment", jsonText(comment)},
                             {"timeZone", jsonText(timeZone)},
                             {"cashRegisterUuid", jsonText(cashRegisterUuid)},
                             {"products", jsonRecords(products)},
                             {"payments", jsonRecords(payments)},
                             {"employee", jsonRecord(employee)}});
}

Json SaleCancel::toJson() const {
    return withoutNulls(Json{{"uuid", jsonText(uuid)}, {"cashRegisterUuid", jsonText(cashRegisterUuid)}});
}

// The doubles that can make this throw are decimals, total and the purchasePriceTax of each
// product; the other amounts are already texts.
QString saleToJson(const Sale &sale) {
    return encodeJson(sale.toJson());
}

QString saleCancelToJson(const SaleCancel &cancel) {
    return encodeJson(cancel.toJson());
}

} // namespace corvane
