/*
 * Static accessors for the signed-in session, on the same PreferenceStore as Configuration but
 * with fallbacks of their own. Reads go to the store first and then to the in-memory
 * SessionFallbacks; setters update both, the fallback first. lastSyncDate lives in the store
 * alone. clearUserData() has to treat both places together, since a value left in either one would
 * still be visible through its getter.
 */
#include "core/preferences/preferences.h"

#include "core/json/date_time_text.h"
#include "core/preferences/preference_keys.h"
#include "core/preferences/preference_store.h"

namespace corvane {

// The closing slash matters because request paths are appended with no separator added.
const QString Preferences::kDefaultUrlApi = QStringLiteral("https://api.corvane.example.com/api/");

namespace {

const QString kTitle = QStringLiteral("Preferences");

// Starts as a session with nobody signed in: empty texts and zero ids. Only the API address has a
// usable initial value.
struct SessionFallbacks {
    QString token;
    QString username;
    QString password;
    QString rol;
    QString urlApi = Preferences::kDefaultUrlApi;
    qint64 empresaId = 0;
    qint64 sucursalId = 0;
    qint64 userId = 0;
    std::optional<QDateTime> fechaExpiracionToken;
};

// Built on the first call, when it copies kDefaultUrlApi. A static initialiser of another source
// file must therefore not call in, as that constant may not be constructed yet.
SessionFallbacks &fallbacks() {
    static SessionFallbacks f;
    return f;
}

PreferenceStore &store() {
    return PreferenceStore::instance();
}

QString readText(const char *key, const QString &fallback) {
    return store().readText(key, kTitle).value_or(fallback);
}

// The ids are 64-bit like the stored numbers, so no range check is needed here.
qint64 readInt(const char *key, qint64 fallback) {
    return store().readInt(key, kTitle).value_or(fallback);
}

} // namespace

void Preferences::init() {
    PreferenceStore::init();
}

QString Preferences::token() {
    return readText(PreferenceKeys::token, fallbacks().token);
}

void Preferences::setToken(const QString &value) {
    fallbacks().token = value;
    store().writeText(PreferenceKeys::token, value);
}

QString Preferences::username() {
    return readText(PreferenceKeys::username, fallbacks().username);
}

void Preferences::setUsername(const QString &value) {
    fallbacks().username = value;
    store().writeText(PreferenceKeys::username, value);
}

QString Preferences::password() {
    return readText(PreferenceKeys::password, fallbacks().password);
}

void Preferences::setPassword(const QString &value) {
    fallbacks().password = value;
    store().writeText(PreferenceKeys::password, value);
}

QString Preferences::rol() {
    return readText(PreferenceKeys::rol, fallbacks().rol);
}

void Preferences::setRol(const QString &value) {
    fallbacks().rol = value;
    store().writeText(PreferenceKeys::rol, value);
}

QString Preferences::urlApi() {
    return readText(PreferenceKeys::urlApi, fallbacks().urlApi);
}

void Preferences::setUrlApi(const QString &value) {
    fallbacks().urlApi = value;
    store().writeText(PreferenceKeys::urlApi, value);
}

qint64 Preferences::empresaId() {
    return readInt(PreferenceKeys::empresaId, fallbacks().empresaId);
}

void Preferences::setEmpresaId(qint64 value) {
    fallbacks().empresaId = value;
    store().writeInt(PreferenceKeys::empresaId, value);
}

qint64 Preferences::sucursalId() {
    return readInt(PreferenceKeys::sucursalId, fallbacks().sucursalId);
}

void Preferences::setSucursalId(qint64 value) {
    fallbacks().sucursalId = value;
    store().writeInt(PreferenceKeys::sucursalId, value);
}

qint64 Preferences::userId() {
    return readInt(PreferenceKeys::userId, fallbacks().userId);
}

void Preferences::setUserId(qint64 value) {
    fallbacks().userId = value;
    store().writeInt(PreferenceKeys::userId, value);
}

QDateTime Preferences::fechaExpiracionToken() {
    const QString text = store().readText(PreferenceKeys::fechaExpiracionToken, kTitle).value_or(QString());
    // The stored text wins whenever it parses; the fallback serves for an absent key, a wrong type
    // and unparsable text alike.
    if (auto parsed = DateTimeText::parse(text))
        return *parsed;
    if (fallbacks().fechaExpiracionToken)
        return *fallbacks().fechaExpiracionToken;
    // Taken afresh on each call, so two calls in a row may give different times while no date is
    // known.
    return QDateTime::currentDateTime();
}

void Preferences::setFechaExpiracionToken(const std::optional<QDateTime> &value) {
    if (value && value->isValid()) {
        fallbacks().fechaExpiracionToken = value;
        store().writeText(PreferenceKeys::fechaExpiracionToken, DateTimeText::write(*value));
    } else {
        // Cleared along with the key: if only the key were removed, the getter would bring the old
        // date back from memory.
        fallbacks().fechaExpiracionToken.reset();
        store().remove(PreferenceKeys::fechaExpiracionToken);
    }
}

QString Preferences::lastSyncDate() {
    return store().readText(PreferenceKeys::lastSyncDate, kTitle).value_or(QString());
}

void Preferences::setLastSyncDate(const QString &value) {
    store().writeText(PreferenceKeys::lastSyncDate, value);
}

void Preferences::clearUserData() {
    PreferenceStore &s = store();
    for (const char *key : PreferenceKeys::clearedOnLogout)
        s.remove(key);

    // With the keys gone the getters fall through to these members, which would still show the
    // previous user. urlApi is left alone on purpose of the header's rule that the address
    // survives a logout.
    SessionFallbacks &f = fallbacks();
    f.token.clear();
    f.username.clear();
    f.rol.clear();
    f.password.clear();
    // Counts only when no sucursalId is stored: the logout list does not name that key, so a
    // stored number is still returned.
    f.sucursalId = 0;
    f.userId = 0;
    f.empresaId = 0;
    // A fixed moment, not an empty optional: later reads give the time of the logout, which is
    // already past, instead of a current time that moves with each call.
    f.fechaExpiracionToken = QDateTime::currentDateTime();
}

// Stored keys are not touched and still take precedence over the restored fallbacks.
void Preferences::resetForTests() {
    fallbacks() = SessionFallbacks();
}

} // namespace corvane
