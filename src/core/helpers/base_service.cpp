/*
 * Takes a snapshot of the session from Preferences in the initializer list, so the getters answer
 * without consulting Preferences again.
 */
#include "core/helpers/base_service.h"

#include "core/preferences/preferences.h"

namespace corvane {

BaseService::BaseService(QObject *parent)
    : QObject(parent)
    , m_empresaId(Preferences::empresaId())
    , m_sucursalId(Preferences::sucursalId())
    , m_username(Preferences::username())
    , m_token(Preferences::token())
    , m_fechaExpiracionToken(Preferences::fechaExpiracionToken()) {}

} // namespace corvane
