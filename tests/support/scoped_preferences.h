#pragma once

#include "support/temp_dir.h"

#include "core/preferences/configuration.h"
#include "core/preferences/preference_store.h"
#include "core/preferences/preferences.h"

#include <QByteArray>
#include <QtGlobal>

namespace corvane::test {

// A fresh preference store in a temporary INI file with the initial in-memory fallbacks, for
// the life of the object (a suite that uses it links corvane_core). On destruction the store
// is dropped and the fallbacks restored, so the next test starts clean.
class ScopedPreferences {
public:
    ScopedPreferences()
        : m_hadPrevious(qEnvironmentVariableIsSet("CORVANE_SETTINGS_FILE"))
        , m_previous(qgetenv("CORVANE_SETTINGS_FILE")) {
        PreferenceStore::unloadForTests();
        Preferences::resetForTests();
        Configuration::resetForTests();
        qputenv("CORVANE_SETTINGS_FILE", m_dir.file(QStringLiteral("settings.ini")).toLocal8Bit());
        Preferences::init();
        Configuration::init();
    }
    ~ScopedPreferences() {
        PreferenceStore::unloadForTests();
        Preferences::resetForTests();
        Configuration::resetForTests();
        if (!m_hadPrevious)
            qunsetenv("CORVANE_SETTINGS_FILE");
        else
            qputenv("CORVANE_SETTINGS_FILE", m_previous);
    }
    ScopedPreferences(const ScopedPreferences &) = delete;
    ScopedPreferences &operator=(const ScopedPreferences &) = delete;

    // The INI file behind the store (written once the store flushes).
    QString file() const { return m_dir.file(QStringLiteral("settings.ini")); }

private:
    bool m_hadPrevious;
    QByteArray m_previous;
    TempDir m_dir;
};

} // namespace corvane::test
