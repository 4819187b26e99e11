/*
 * Turns the ERP's answer to a sale post into a record and back; the text form is parsed first,
 * then read member by member.
 */
#include "erp/sale/sale_res.h"

#include "records/json_read.h"

namespace corvane {

SaleRes SaleRes::fromJson(const Json &json) {
    requireObject(json);
    SaleRes r;
    r.id = readString(json, {"id"});
    r.serieFolio = readString(json, {"serieFolio"});
    r.status = readString(json, {"status"});
    return r;
}

Json SaleRes::toJson() const {
    // Unset members are left out entirely.
    return withoutNulls(Json{{"id", jsonText(id)}, {"serieFolio", jsonText(serieFolio)}, {"status", jsonText(status)}});
}

SaleRes saleResFromJson(const QString &text) {
    return SaleRes::fromJson(parseJsonObject(text));
}

} // namespace corvane
