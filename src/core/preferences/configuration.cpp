/*
 * Static accessors for the settings of this machine, all going through the shared PreferenceStore.
 * A getter asks the store for a typed value and, when it gives none, returns an in-memory copy
 * kept in one process-wide SettingsFallbacks; the matching setter changes that copy first and the
 * store second. The initial synchronisation date, the two write-only flags and applyAnimations
 * work without such a copy. init() has to run before any getter or setter, because
 * PreferenceStore::instance() throws std::logic_error while no store is loaded.
 */
#include "core/preferences/configuration.h"

#include "core/json/date_time_text.h"
#include "core/log/app_logger.h"
#include "core/preferences/preference_keys.h"
#include "core/preferences/preference_store.h"

#include <limits>

namespace corvane {

namespace {

const QString kTitle = QStringLiteral("Configuration");

// What a getter gives when its key is absent or holds a value of the wrong type. Setters overwrite
// these members, so after a set they hold the last value set in this process and no longer the
// built-in default.
struct SettingsFallbacks {
    QString savename;
    bool modeDark = false;
    int syncArticulosInterval = Configuration::kDefaultSyncInterval;
    int syncVentasInterval = Configuration::kDefaultSyncInterval;
    bool syncParcial = false;
    bool useSyncService = false;
    QString hostFDB;
    QString portFDB;
    QString pathFDB;
    QString usernameFDB;
    QString passwordFDB;
};

SettingsFallbacks &fallbacks() {
    static SettingsFallbacks f;
    return f;
}

// Looked up again on each call and not cached, so that a store dropped and reloaded between tests
// is picked up.
PreferenceStore &store() {
    return PreferenceStore::instance();
}

// Only a missing or wrongly typed value leads to the fallback: a stored empty text is a value and
// is returned as such.
QString readText(const char *key, const QString &fallback) {
    return store().readText(key, kTitle).value_or(fallback);
}

bool readBool(const char *key, bool fallback) {
    return store().readBool(key, kTitle).value_or(fallback);
}

int readMinutes(const char *key, int fallback) {
    const std::optional<qint64> n = store().readInt(key, kTitle);
    if (!n)
        return fallback;
    // The store reads 64-bit numbers but the setting is an int. A stored 3000000000 passes the
    // store's own check yet exceeds 2147483647, so it is logged and replaced here; the cast below
    // would turn it into -1294967296.
    if (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
        logWarning(QStringLiteral("La preferencia \"%1\" guarda un número fuera de rango; se usa el valor por defecto")
                       .arg(QLatin1String(key)),
                   kTitle, kTitle);
        return fallback;
    }
    return int(*n);
}

// `fallback` refers to the very member the getter passes in, so the last value set still comes
// back if the stored entry is later removed or unusable.
void writeText(const char *key, QString &fallback, const QString &value) {
    fallback = value;
    store().writeText(key, value);
}

void writeBool(const char *key, bool &fallback, bool value) {
    fallback = value;
    store().writeBool(key, value);
}

} // namespace

void Configuration::init() {
    PreferenceStore::init();
}

QString Configuration::savename() {
    return readText(PreferenceKeys::savename, fallbacks().savename);
}
void Configuration::setSavename(const QString &value) {
    writeText(PreferenceKeys::savename, fallbacks().savename, value);
}

bool Configuration::modeDark() {
    return readBool(PreferenceKeys::modeDark, fallbacks().modeDark);
}
void Configuration::setModeDark(bool value) {
    writeBool(PreferenceKeys::modeDark, fallbacks().modeDark, value);
}

int Configuration::syncArticulosInterval() {
    return readMinutes(PreferenceKeys::syncArticulosInterval, fallbacks().syncArticulosInterval);
}
// Takes any int, zero and negative numbers included, and readMinutes gives them back unchanged; a
// lower limit is up to the caller.
void Configuration::setSyncArticulosInterval(int minutes) {
    fallbacks().syncArticulosInterval = minutes;
    store().writeInt(PreferenceKeys::syncArticulosInterval, minutes);
}

int Configuration::syncVentasInterval() {
    return readMinutes(PreferenceKeys::syncVentasInterval, fallbacks().syncVentasInterval);
}
void Configuration::setSyncVentasInterval(int minutes) {
    fallbacks().syncVentasInterval = minutes;
    store().writeInt(PreferenceKeys::syncVentasInterval, minutes);
}

bool Configuration::syncParcial() {
    return readBool(PreferenceKeys::syncParcial, fallbacks().syncParcial);
}
void Configuration::setSyncParcial(bool value) {
    writeBool(PreferenceKeys::syncParcial, fallbacks().syncParcial, value);
}

bool Configuration::useSyncService() {
    return readBool(PreferenceKeys::useSyncService, fallbacks().useSyncService);
}
void Configuration::setUseSyncService(bool value) {
    writeBool(PreferenceKeys::useSyncService, fallbacks().useSyncService, value);
}

QString Configuration::hostFDB() {
    return readText(PreferenceKeys::hostFDB, fallbacks().hostFDB);
}
void Configuration::setHostFDB(const QString &value) {
    writeText(PreferenceKeys::hostFDB, fallbacks().hostFDB, value);
}

QString Configuration::portFDB() {
    return readText(PreferenceKeys::portFDB, fallbacks().portFDB);
}
void Configuration::setPortFDB(const QString &value) {
    writeText(PreferenceKeys::portFDB, fallbacks().portFDB, value);
}

QString Configuration::pathFDB() {
    return readText(PreferenceKeys::pathFDB, fallbacks().pathFDB);
}
void Configuration::setPathFDB(const QString &value) {
    writeText(PreferenceKeys::pathFDB, fallbacks().pathFDB, value);
}

QString Configuration::usernameFDB() {
    return readText(PreferenceKeys::usernameFDB, fallbacks().usernameFDB);
}
void Configuration::setUsernameFDB(const QString &value) {
    writeText(PreferenceKeys::usernameFDB, fallbacks().usernameFDB, value);
}

// Gives the text as stored; DBConfig::fromPreferences is where it goes through the decipher step.
QString Configuration::passwordFDB() {
    return readText(PreferenceKeys::passwordFDB, fallbacks().passwordFDB);
}
void Configuration::setPasswordFDB(const QString &value) {
    writeText(PreferenceKeys::passwordFDB, fallbacks().passwordFDB, value);
}

std::optional<QDateTime> Configuration::fechaSincronizacionInicial() {
    const std::optional<QString> text = store().readText(PreferenceKeys::fechaSincronizacionInicial, kTitle);
    if (!text)
        return std::nullopt;
    return DateTimeText::parse(*text);
}

void Configuration::setFechaSincronizacionInicial(const std::optional<QDateTime> &value) {
    // An optional that is set can still hold an invalid QDateTime. Both that and an empty optional
    // remove the key, so that an older date does not stay behind.
    if (value && value->isValid())
        store().writeText(PreferenceKeys::fechaSincronizacionInicial, DateTimeText::write(*value));
    else
        store().remove(PreferenceKeys::fechaSincronizacionInicial);
}

void Configuration::setIsOnline(bool value) {
    store().writeBool(PreferenceKeys::isOnline, value);
}

void Configuration::setAutoSyncArticulos(bool value) {
    store().writeBool(PreferenceKeys::autoSyncArticulos, value);
}

// Has no setter here, so the fallback is a constant and not a member of SettingsFallbacks.
bool Configuration::applyAnimations() {
    return readBool(PreferenceKeys::applyAnimations, true);
}

// Resets the copies only. Stored keys stay and still win in the getters, so a test that needs a
// clean start must change the store as well.
void Configuration::resetForTests() {
    fallbacks() = SettingsFallbacks();
}

} // namespace corvane
