#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane {

// The local settings of this PC (theme, synchronisation periods and modes, the Firebird
// connection), in the same persistent store as Preferences and with the same getter and
// setter rules. `passwordFDB` is enciphered by its caller; the store keeps the text it is given.
class Configuration {
public:
    static constexpr int kDefaultSyncInterval = 15; // minutes

    // Loads the shared store (the same instance Preferences uses). Must run before any accessor.
    static void init();

    static QString savename();
    static void setSavename(const QString &value);
    static bool modeDark();
    static void setModeDark(bool value);
    static int syncArticulosInterval();
    static void setSyncArticulosInterval(int minutes);
    static int syncVentasInterval();
    static void setSyncVentasInterval(int minutes);
    static bool syncParcial();
    static void setSyncParcial(bool value);
    static bool useSyncService();
    static void setUseSyncService(bool value);
    static QString hostFDB();
    static void setHostFDB(const QString &value);
    static QString portFDB();
    static void setPortFDB(const QString &value);
    static QString pathFDB();
    static void setPathFDB(const QString &value);
    static QString usernameFDB();
    static void setUsernameFDB(const QString &value);
    static QString passwordFDB();
    static void setPasswordFDB(const QString &value);

    // No in-memory copy: absent or unparsable stored text gives no date.
    static std::optional<QDateTime> fechaSincronizacionInicial();
    // A date is written as ISO-8601 text; none (or an invalid date) removes the key.
    static void setFechaSincronizacionInicial(const std::optional<QDateTime> &value);

    // Written only; nothing in the program reads them back.
    static void setIsOnline(bool value);
    static void setAutoSyncArticulos(bool value);

    // Read only: the stored value, else true.
    static bool applyAnimations();

    // Restores the initial fallbacks (tests only).
    static void resetForTests();
};

} // namespace corvane
