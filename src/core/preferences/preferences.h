#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane {

// The signed-in session of the Corvane platform, kept in the persistent preference store.
//
// Getter: the stored value, else an in-memory fallback (a stored value of the wrong type also
// gives the fallback, with a warning entry). Setter: updates the fallback, then writes the key
// without waiting for the disk. `password` (and the platform token) are enciphered by their
// callers; the store keeps whatever text it is given.
class Preferences {
public:
    // Built-in base address of the platform's REST API; paths are appended to it directly.
    static const QString kDefaultUrlApi;

    // Loads the shared store (the same instance Configuration uses). Must run before any accessor.
    static void init();

    static QString token();
    static void setToken(const QString &value);
    static QString username();
    static void setUsername(const QString &value);
    static QString password();
    static void setPassword(const QString &value);
    static QString rol();
    static void setRol(const QString &value);
    static QString urlApi();
    static void setUrlApi(const QString &value);
    static qint64 empresaId();
    static void setEmpresaId(qint64 value);
    static qint64 sucursalId();
    static void setSucursalId(qint64 value);
    // 0 means nobody is signed in.
    static qint64 userId();
    static void setUserId(qint64 value);

    // The stored ISO-8601 text parsed; when that gives no date (absent or unparsable), the
    // in-memory fallback; when that is absent too, the current local time.
    static QDateTime fechaExpiracionToken();
    // Updates the fallback; a date is written as ISO-8601 text, none (or an invalid date)
    // removes the key.
    static void setFechaExpiracionToken(const std::optional<QDateTime> &value);

    // No fallback: "" when absent; the setter writes the key only.
    static QString lastSyncDate();
    static void setLastSyncDate(const QString &value);

    // The logout: removes the session keys and resets the session fallbacks. The stored
    // sucursalId, urlApi and lastSyncDate and every Configuration key stay.
    static void clearUserData();

    // Restores the initial fallbacks (tests only; the fallbacks otherwise live for the process).
    static void resetForTests();
};

} // namespace corvane
