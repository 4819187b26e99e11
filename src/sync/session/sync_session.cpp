/*
 * Takes the stored session as a comparable key and counts announced changes, raising the count
 * before the signal so that slots read the new number.
 */
#include "sync/session/sync_session.h"

#include "core/preferences/preferences.h"

namespace corvane {

SessionKey SessionKey::current() {
    return SessionKey{Preferences::urlApi(), Preferences::username(), Preferences::userId(), Preferences::empresaId(),
                      Preferences::sucursalId()};
}

SyncSession::SyncSession(QObject *parent)
    : QObject(parent) {}

void SyncSession::changed() {
    ++m_generation;
    emit sessionChanged();
}

} // namespace corvane
