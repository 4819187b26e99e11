/*
 * Maps phone numbers to and from JSON, singly or as a list, with each member optional.
 */
#include "erp/sale/phone_number.h"

#include "records/json_read.h"

namespace corvane {

PhoneNumber PhoneNumber::fromJson(const Json &json) {
    requireObject(json);
    PhoneNumber p;
    p.phoneType = readString(json, {"phoneType"});
    p.phoneCode = readString(json, {"phoneCode"});
    p.phoneNumber = readString(json, {"phoneNumber"});
    return p;
}

Json PhoneNumber::toJson() const {
    return Json{
        {"phoneType", jsonText(phoneType)}, {"phoneCode", jsonText(phoneCode)}, {"phoneNumber", jsonText(phoneNumber)}};
}

// The elements go through PhoneNumber::fromJson one by one, so its requireObject check applies to
// each of them.
std::vector<PhoneNumber> phoneNumbersListFromJson(const Json &array) {
    return readObjectList(array, PhoneNumber::fromJson);
}

} // namespace corvane
