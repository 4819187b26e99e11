/*
 * Builds the JSON body of a login request; a member that is set is written even when its text is
 * empty.
 */
#include "platform/user_corvane_api.h"

namespace corvane {

Json UserCorvaneApi::toJson() const {
    Json json = Json::object();
    if (user)
        json["user"] = toStd(*user);
    if (clave)
        json["clave"] = toStd(*clave);
    return json;
}

} // namespace corvane
