/*
 * Reads a consulted sale from JSON and writes it back. SaleConsultRes unwraps the "generatedV2"
 * member and hands it to SaleConsult::fromJson, which reads texts through anyText and numbers
 * through lenient readers. Some absent members get a default there, while the others stay none and
 * are dropped on writing.
 */
#include "erp/sale/sale_consult.h"

#include "erp/sale/sale_json.h"

#include "records/json_read.h"

namespace corvane {

using sale_json::anyText;

SaleConsult SaleConsult::fromJson(const Json &json) {
    requireObject(json);
    SaleConsult c;
    c.id = anyText(json, "id");
    c.uuid = anyText(json, "uuid");
    c.folio = anyText(json, "folio");
    if (const JsonField branch = findField(json, {"branchId"})) {
        // An integer is taken as it is; other values go through their text form. The text "17"
        // gives 17, while "A1" or "17.5" leaves ok false and branchId at none.
        if (branch.value->is_number_integer()) {
            c.branchId = branch.value->get<qint64>();
        } else {
            bool ok = false;
            // The dereference relies on anyText giving a text whenever findField has found the
            // field.
            const qint64 parsed = anyText(json, "branchId")->toLongLong(&ok);
            if (ok)
                c.branchId = parsed;
        }
    }
    c.serieFolio = anyText(json, "serieFolio");
    // Defaults are stored like values that were read, so an absent type is later written as "SALE"
    // and can not be told from a received one.
    c.type = anyText(json, "type").value_or(QStringLiteral("SALE"));
    c.decimals = readLenientDouble(json, {"decimals"}).value_or(2.0);
    c.serie = anyText(json, "serie").value_or(QString());
    c.timeZone = anyText(json, "timeZone").value_or(QStringLiteral("America/Mexico_City"));
    c.cashRegisterUuid = anyText(json, "cashRegisterUuid").value_or(QString());
    c.isoCurrency = anyText(json, "isoCurrency").value_or(QStringLiteral("MXN"));
    c.predPaymentId = anyText(json, "predPaymentId");
    c.userAccount = anyText(json, "userAccount");
    c.userAlias = anyText(json, "userAlias");
    c.userUuid = anyText(json, "userUuid");
    c.total = readLenientDouble(json, {"total"}).value_or(0.0);
    c.status = anyText(json, "status");
    return c;
}

// decimals and total are plain doubles and never null, so reading an empty object and writing it
// back gives 2.0 and 0.0 for them.
Json SaleConsult::toJson() const {
    return withoutNulls(Json{{"id", jsonText(id)},
                             {"uuid", jsonText(uuid)},
                             {"folio", jsonText(folio)},
                             {"branchId", jsonInt(branchId)},
                             {"serieFolio", jsonText(serieFolio)},
                             {"type", jsonText(type)},
                             {"decimals", decimals},
                             {"serie", jsonText(serie)},
                             {"timeZone", jsonText(timeZone)},
                             {"cashRegisterUuid", jsonText(cashRegisterUuid)},
                             {"isoCurrency", jsonText(isoCurrency)},
                             {"predPaymentId", jsonText(predPaymentId)},
                             {"userAccount", jsonText(userAccount)},
                             {"userAlias", jsonText(userAlias)},
                             {"userUuid", jsonText(userUuid)},
                             {"total", total},
                             {"status", jsonText(status)}});
}

SaleConsultRes SaleConsultRes::fromJson(const Json &json) {
    requireObject(json);
    SaleConsultRes r;
    // An absent "generatedV2" leaves the optional empty, which keeps "no sale" apart from a sale
    // made up of defaults.
    r.generatedV2 = readObjectMember(json, {"generatedV2"}, SaleConsult::fromJson);
    return r;
}

Json SaleConsultRes::toJson() const {
    return withoutNulls(Json{{"generatedV2", jsonRecord(generatedV2)}});
}

} // namespace corvane
