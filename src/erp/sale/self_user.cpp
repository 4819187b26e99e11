/*
 * Reads the ERP's user answer strictly into a record and writes a shorter form of it. A member of
 * the wrong kind fails the whole read, even one whose value is then dropped.
 */
#include "erp/sale/self_user.h"

#include "records/json_read.h"

namespace corvane {

SelfUser SelfUser::fromJson(const Json &json) {
    requireObject(json);
    SelfUser u;
    u.uuid = readString(json, {"uuid"});
    u.firstName = readString(json, {"firstName"});
    u.lastName = readString(json, {"lastName"});
    u.alias = readString(json, {"alias"});
    u.status = readInt(json, {"status"});
    u.accountMail = readString(json, {"accountMail"});
    u.userTypeName = readString(json, {"userTypeName"});
    // An absent key leaves phoneNumbers unset, which differs from a list that came without
    // entries.
    if (const JsonField phones = findField(json, {"phoneNumbers"})) {
        if (!phones.value->is_array())
            throwWrongKind(phones.key, QStringLiteral("lista"), *phones.value);
        u.phoneNumbers = readObjectList(*phones.value, PhoneNumber::fromJson, phones.key);
    }
    // Checked for their kind, not kept.
    (void)readBool(json, {"admin"});
    (void)readString(json, {"countryCode"});
    (void)readString(json, {"countryName"});
    (void)readString(json, {"userTypeUuid"});
    return u;
}

// Not the reverse of fromJson: the name keys are first_name and last_name here, and mail, user
// type and phones are left out.
Json SelfUser::toJson() const {
    return Json{{"uuid", jsonText(uuid)},
                {"first_name", jsonText(firstName)},
                {"last_name", jsonText(lastName)},
                {"alias", jsonText(alias)},
                {"status", jsonInt(status)}};
}

SelfUser selfUserFromJson(const QString &text) {
    return SelfUser::fromJson(parseJsonObject(text));
}

} // namespace corvane
