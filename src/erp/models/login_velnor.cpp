/*
 * Builds the body of the second login step.
 */
#include "erp/models/login_velnor.h"

namespace corvane {

Json LoginVelnor::toJson() const {
    return Json{{"deviceType", deviceType.toStdString()},
                {"deviceId", deviceId.toStdString()},
                {"deviceAlias", deviceAlias.toStdString()},
                {"fcmId", fcmId ? Json(fcmId->toStdString()) : Json()},
                {"branchId", branchId},
                {"jwt", jwt.toStdString()}};
}

} // namespace corvane
