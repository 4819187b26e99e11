#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace corvane {

// The one persistent key-value store behind Preferences and Configuration: an INI file,
// CORVANE_SETTINGS_FILE when that variable is set, else the per-user "CorvaneLocal" file.
//
// Writes go to the store's cache at once (a later read in this process sees them) and reach
// the disk later, on the next turn of the event loop or at quit; nobody waits for them.
// Typed reads never fail: a value of another type than the key's is reported as absent, with
// a warning log entry, so that the caller falls back to its default.
class PreferenceStore {
public:
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore &) = delete;
    PreferenceStore &operator=(const PreferenceStore &) = delete;

    // Loads the store once; later calls do nothing.
    static void init();
    static bool isLoaded();
    // The loaded store. Using the accessors before init() is a fault of the program and throws
    // std::logic_error.
    static PreferenceStore &instance();
    // Writes pending changes and drops the store, so that the next init() reads the file named
    // by CORVANE_SETTINGS_FILE afresh.
    static void unloadForTests();

    QString fileName() const;
    bool contains(const char *key) const;

    // Absent key: nullopt. Stored value of another type: nullopt and a warning entry under
    // logTitle. The value itself is never logged (some keys hold secrets).
    std::optional<QString> readText(const char *key, const QString &logTitle) const;
    std::optional<qint64> readInt(const char *key, const QString &logTitle) const;
    std::optional<bool> readBool(const char *key, const QString &logTitle) const;

    void writeText(const char *key, const QString &value);
    void writeInt(const char *key, qint64 value);
    void writeBool(const char *key, bool value);
    void remove(const char *key);

    // Writes pending changes now; a failure is logged, never thrown.
    void flush();

private:
    explicit PreferenceStore(std::unique_ptr<QSettings> settings);
    void warnWrongType(const char *key, const QString &expected, const QString &logTitle) const;

    std::unique_ptr<QSettings> m_settings;
};

} // namespace corvane
