/*
 * Wraps one QSettings object in typed reads and writes by key. init() builds it and puts it in a
 * process-wide slot, instance() hands it out, and emptying the slot flushes and destroys it. An
 * INI file gives numbers and booleans back as text after a reload, while values written in this
 * process keep their type, so the integer and boolean reads accept both forms. Whatever fits
 * neither form becomes nullopt with a warning.
 */
#include "core/preferences/preference_store.h"

#include "core/log/app_logger.h"

#include <QCoreApplication>
#include <QSettings>

#include <limits>
#include <stdexcept>

namespace corvane {

namespace {

const QString kStoreTitle = QStringLiteral("PreferenceStore");

// Owns the store. Being a unique_ptr and not a plain static object, it can be emptied and filled
// again by unloadForTests() and init().
std::unique_ptr<PreferenceStore> &storeSlot() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

QString statusText(QSettings::Status status) {
    switch (status) {
    case QSettings::AccessError:
        return QStringLiteral("sin permiso de acceso al archivo");
    case QSettings::FormatError:
        return QStringLiteral("el archivo no tiene un formato válido");
    case QSettings::NoError:
        break;
    }
    return QString();
}

} // namespace

PreferenceStore::PreferenceStore(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings)) {}

// Flushes while the QSettings still exists, so that a failed write is logged; the destructor of
// QSettings would write without any log entry.
PreferenceStore::~PreferenceStore() {
    if (m_settings)
        flush();
}

void PreferenceStore::init() {
    auto &slot = storeSlot();
    // The first call decides the file: a change of the environment variable afterwards has no
    // effect until the store is unloaded.
    if (slot)
        return;
    std::unique_ptr<QSettings> settings;
    const QString file = qEnvironmentVariable("CORVANE_SETTINGS_FILE");
    if (!file.isEmpty())
        settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    else
        settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                               QStringLiteral("CorvaneLocal"), QStringLiteral("CorvaneLocal"));
    // A load error does not stop the start. The store is installed all the same, and keys that
    // could not be loaded simply read as absent.
    if (settings->status() != QSettings::NoError)
        logWarning(QStringLiteral("No se pudieron leer las preferencias de %1: %2; se usan los valores por defecto")
                       .arg(settings->fileName(), statusText(settings->status())),
                   kStoreTitle, kStoreTitle);
    // Taken before the move empties `settings`. The pointer is also the context object of the
    // connection, so Qt drops the connection when the QSettings is destroyed and the lambda cannot
    // run on a dead object.
    QSettings *raw = settings.get();
    slot.reset(new PreferenceStore(std::move(settings)));
    // Without an application object there is no quit hook, and the destructor's flush is what
    // remains; create the application before calling init() to have both.
    if (auto *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, raw, [raw] { raw->sync(); });
}

bool PreferenceStore::isLoaded() {
    return storeSlot() != nullptr;
}

PreferenceStore &PreferenceStore::instance() {
    auto &slot = storeSlot();
    if (!slot)
        throw std::logic_error("Las preferencias se usan antes de cargarlas (falta Preferences::init)");
    return *slot;
}

// References obtained from instance() dangle after this call.
void PreferenceStore::unloadForTests() {
    storeSlot().reset();
}

QString PreferenceStore::fileName() const {
    return m_settings->fileName();
}

// Looks at presence only: a key with a value of the wrong type counts as contained although its
// typed read gives nullopt.
bool PreferenceStore::contains(const char *key) const {
    return m_settings->contains(QLatin1String(key));
}

void PreferenceStore::warnWrongType(const char *key, const QString &expected, const QString &logTitle) const {
    logWarning(QStringLiteral("La preferencia \"%1\" guarda un valor que no es %2; se usa el valor por defecto")
                   .arg(QLatin1String(key), expected),
               logTitle, logTitle);
}

std::optional<QString> PreferenceStore::readText(const char *key, const QString &logTitle) const {
    const QVariant v = m_settings->value(QLatin1String(key));
    if (!v.isValid())
        return std::nullopt;
    // The check is strict: a number written with writeInt in this process is refused here, though
    // the same entry would read as text after a reload from the INI file.
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    // An unquoted comma in a file edited by hand also ends here, because QSettings then gives a
    // string list.
    warnWrongType(key, QStringLiteral("un texto"), logTitle);
    return std::nullopt;
}

std::optional<qint64> PreferenceStore::readInt(const char *key, const QString &logTitle) const {
    const QVariant v = m_settings->value(QLatin1String(key));
    if (!v.isValid())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::ULongLong:
        // A larger unsigned number would turn negative in a qint64, so it goes to the warning
        // instead; 9223372036854775808 is the first one refused.
        if (v.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(v.toULongLong());
        break;
    case QMetaType::QString: {
        bool ok = false;
        // Decimal digits with surrounding blanks pass, so " 15 " gives 15; "1.5", "0x10" and an
        // empty text leave `ok` false and are reported.
        const qint64 n = v.toString().trimmed().toLongLong(&ok, 10);
        if (ok)
            return n;
        break;
    }
    default:
        break;
    }
    warnWrongType(key, QStringLiteral("un número entero"), logTitle);
    return std::nullopt;
}

std::optional<bool> PreferenceStore::readBool(const char *key, const QString &logTitle) const {
    const QVariant v = m_settings->value(QLatin1String(key));
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Only the two words count, in any letter case: " TRUE " gives true, while "1" and "yes" are
    // reported as the wrong type.
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    warnWrongType(key, QStringLiteral("un valor verdadero o falso"), logTitle);
    return std::nullopt;
}

void PreferenceStore::writeText(const char *key, const QString &value) {
    m_settings->setValue(QLatin1String(key), value);
}

void PreferenceStore::writeInt(const char *key, qint64 value) {
    m_settings->setValue(QLatin1String(key), value);
}

void PreferenceStore::writeBool(const char *key, bool value) {
    m_settings->setValue(QLatin1String(key), value);
}

void PreferenceStore::remove(const char *key) {
    m_settings->remove(QLatin1String(key));
}

// sync() also takes in changes other processes made to the file. A format error gets no entry
// here; init() logs the one it meets on loading.
void PreferenceStore::flush() {
    m_settings->sync();
    if (m_settings->status() == QSettings::AccessError)
        logWarning(QStringLiteral("No se pudieron guardar las preferencias en %1: %2")
                       .arg(m_settings->fileName(), statusText(m_settings->status())),
                   kStoreTitle, kStoreTitle);
}

} // namespace corvane
