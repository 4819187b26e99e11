/*
 * Writes the account as a JSON object of five strings; an empty field is still written, not left
 * out.
 */
#include "erp/models/account.h"

namespace corvane {

Json Account::toJson() const {
    return Json{{"deviceType", deviceType.toStdString()},
                {"deviceId", deviceId.toStdString()},
                {"deviceAlias", deviceAlias.toStdString()},
                {"email", email.toStdString()},
                {"password", password.toStdString()}};
}

} // namespace corvane
