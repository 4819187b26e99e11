/*
 * Reads and writes payment options. Their two numbers are read as reals and cut to whole numbers,
 * so a fraction does not fail the record.
 */
#include "erp/models/payment_options.h"

#include "erp/models/erp_json.h"

#include <cmath>

namespace corvane {

using namespace erp_json;

namespace {

// Cuts toward zero: 2.9 gives 2 and -2.9 gives -2. An absent number gives 0.
qint64 wholeOrZero(const Json &json, std::string_view key) {
    const std::optional<double> value = readDouble(json, {key});
    // Converting a real that does not fit into qint64 is undefined, so NaN, infinities and large
    // values are turned into 0 first. The limit of 9.0e18 lies just below the qint64 maximum of
    // about 9.22e18.
    if (!value || !std::isfinite(*value) || std::abs(*value) > 9.0e18)
        return 0;
    return qint64(std::trunc(*value));
}

} // namespace

PaymentOptions PaymentOptions::fromJson(const Json &json) {
    requireObject(json);
    PaymentOptions p;
    p.banked = boolOrFalse(json, {"banked"});
    p.predetermined = boolOrFalse(json, {"predetermined"});
    p.paymentOptionId = wholeOrZero(json, "paymentOptionId");
    p.status = wholeOrZero(json, "status");
    p.claveSat = textOrEmpty(json, {"claveSat"});
    return p;
}

Json PaymentOptions::toJson() const {
    return Json{{"banked", banked},
                {"predetermined", predetermined},
                {"paymentOptionId", paymentOptionId},
                {"status", status},
                {"claveSat", jsonText(claveSat)}};
}

PaymentOptionsList PaymentOptionsList::fromJson(const Json &json) {
    requireObject(json);
    PaymentOptionsList l;
    // An absent list gives no options, whereas a member of another kind throws.
    l.paymentOptions = readObjectList(arrayOrEmpty(json, "paymentOptions"), PaymentOptions::fromJson, "paymentOptions");
    return l;
}

Json PaymentOptionsList::toJson() const {
    return Json{{"paymentOptions", jsonRecords(paymentOptions)}};
}

} // namespace corvane
