/*
 * Checks the typed getters and setters of Preferences and Configuration, which share one
 * PreferenceStore backed by an INI file. A value written by a setter goes to the store, and for
 * many keys also to an in-memory fallback that the getter uses when the stored entry is missing or
 * has the wrong type. The tests tell the two apart by restarting, by writing raw file lines or by
 * changing the store behind the setters' back. Both classes need init() before use, and the store
 * must be unloaded before the file is replaced or read from outside.
 */
#include "support/scoped_preferences.h"

#include "core/log/app_logger.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preference_keys.h"
#include "core/preferences/preference_store.h"
#include "core/preferences/preferences.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace corvane;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { AppLogger::instance().clearHistory(); }

    // Simulates a later start of the program: pending writes reach the file, the store is read
    // afresh and the in-memory fallbacks are back at their initial values.
    void restart() {
        // The store goes first so that pending writes are on disk before init() reads the file
        // again. Resetting the fallbacks ensures that values seen afterwards come from the file
        // and not from memory.
        PreferenceStore::unloadForTests();
        Preferences::resetForTests();
        Configuration::resetForTests();
        Preferences::init();
        Configuration::init();
    }

    // Writes raw INI lines, as another program (or an older version) might have left them.
    void writeRawFile(const QByteArray &body) {
        // Unloading first keeps pending writes from landing on top of the raw lines later, and
        // makes the next read come from the new file. Unlike restart(), this leaves the in-memory
        // fallbacks as they are.
        PreferenceStore::unloadForTests();
        QFile f(m_prefs.file());
        // A failed assertion here ends only this helper; the calling test carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[General]\n" + body);
        f.close();
        Preferences::init();
    }

    // The key is the name of the class that logged the entry, not the name of a preference.
    int warningsFor(const QString &key) const {
        int n = 0;
        for (const LogEntry &e : AppLogger::instance().history())
            if (e.level == LogLevel::warning && e.key == key)
                ++n;
        return n;
    }

    // Used where a getter falls back to the current time. The 5 seconds in either direction allow
    // for the delay between the getter's reading of the clock and this one.
    static void expectNearNow(const QDateTime &value) {
        EXPECT_LE(qAbs(value.secsTo(QDateTime::currentDateTime())), 5)
            << value.toString(Qt::ISODateWithMs).toStdString();
    }

    test::ScopedPreferences m_prefs;
};

TEST(PreferencesBeforeInit, AccessorsFailAsAProgramFault) {
    // An earlier test in the same process may have left the store loaded, which would hide the
    // fault being tested. The case stands outside the fixture because it needs a store that is not
    // ready.
    PreferenceStore::unloadForTests();
    EXPECT_THROW(Preferences::token(), std::logic_error);
    EXPECT_THROW(Configuration::setModeDark(true), std::logic_error);
}

TEST_F(PreferencesTest, EmptyStoreGivesTheInitialValues) {
    EXPECT_EQ(Configuration::syncArticulosInterval(), 15);
    EXPECT_EQ(Configuration::syncVentasInterval(), 15);
    EXPECT_FALSE(Configuration::modeDark());
    EXPECT_FALSE(Configuration::syncParcial());
    EXPECT_FALSE(Configuration::useSyncService());
    // The only switch here that starts as true, so a getter that returned false for any missing
    // key would be caught.
    EXPECT_TRUE(Configuration::applyAnimations());
    for (const QString &text :
         {Preferences::token(), Preferences::username(), Preferences::password(), Preferences::rol(),
          Configuration::savename(), Configuration::hostFDB(), Configuration::portFDB(), Configuration::pathFDB(),
          Configuration::usernameFDB(), Configuration::passwordFDB(), Preferences::lastSyncDate()})
        EXPECT_EQ(text, QString());
    EXPECT_EQ(Preferences::urlApi(), Preferences::kDefaultUrlApi);
    EXPECT_TRUE(Preferences::urlApi().endsWith('/'));
    EXPECT_EQ(Preferences::empresaId(), 0);
    EXPECT_EQ(Preferences::sucursalId(), 0);
    EXPECT_EQ(Preferences::userId(), 0);
    EXPECT_FALSE(Configuration::fechaSincronizacionInicial().has_value());
    expectNearNow(Preferences::fechaExpiracionToken());
    // A missing key is normal on a first start, so falling back for that reason logs nothing; only
    // unusable stored values do.
    EXPECT_EQ(AppLogger::instance().history().size(), 0u);
}

TEST_F(PreferencesTest, SettersAreSeenAtOnceAndSurviveARestart) {
    // Equals sign, semicolon and comma all have a meaning in INI files, so this token survives
    // only if the store quotes or escapes it. The backslashes in the database path below test the
    // same thing.
    Preferences::setToken("tok=en;1,2");
    Preferences::setUsername("ana@example.com");
    Preferences::setPassword("Q2lwaGVy");
    Preferences::setRol("admin");
    Preferences::setUrlApi("http://127.0.0.1:9000/api/");
    Preferences::setEmpresaId(7);
    Preferences::setSucursalId(9);
    // Larger than 2147483647, so the id would be damaged if any step went through a signed 32-bit
    // integer.
    Preferences::setUserId(4242424242LL);
    Preferences::setLastSyncDate("2024-03-05T14:07:00.000");
    Configuration::setSavename("ana");
    Configuration::setModeDark(true);
    Configuration::setSyncArticulosInterval(30);
    Configuration::setSyncVentasInterval(5);
    Configuration::setSyncParcial(true);
    Configuration::setUseSyncService(true);
    Configuration::setHostFDB("srv");
    Configuration::setPortFDB("3050");
    Configuration::setPathFDB("C:\\datos\\erp.fdb");
    Configuration::setUsernameFDB("SYSDBA");
    Configuration::setPasswordFDB("c2VjcmV0");
    Configuration::setIsOnline(true);
    Configuration::setAutoSyncArticulos(false);

    // The first pass reads what the setters left in this process. The restart at its end drops the
    // fallbacks, so the second pass can only be satisfied by the file. The restart after the
    // second pass also leaves the file complete for the raw reading below.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same process" : "after restart");
        EXPECT_EQ(Preferences::token(), "tok=en;1,2");
        EXPECT_EQ(Preferences::username(), "ana@example.com");
        EXPECT_EQ(Preferences::password(), "Q2lwaGVy");
        EXPECT_EQ(Preferences::rol(), "admin");
        EXPECT_EQ(Preferences::urlApi(), "http://127.0.0.1:9000/api/");
        EXPECT_EQ(Preferences::empresaId(), 7);
        EXPECT_EQ(Preferences::sucursalId(), 9);
        EXPECT_EQ(Preferences::userId(), 4242424242LL);
        EXPECT_EQ(Preferences::lastSyncDate(), "2024-03-05T14:07:00.000");
        EXPECT_EQ(Configuration::savename(), "ana");
        EXPECT_TRUE(Configuration::modeDark());
        EXPECT_EQ(Configuration::syncArticulosInterval(), 30);
        EXPECT_EQ(Configuration::syncVentasInterval(), 5);
        EXPECT_TRUE(Configuration::syncParcial());
        EXPECT_TRUE(Configuration::useSyncService());
        EXPECT_EQ(Configuration::hostFDB(), "srv");
        EXPECT_EQ(Configuration::portFDB(), "3050");
        EXPECT_EQ(Configuration::pathFDB(), "C:\\datos\\erp.fdb");
        EXPECT_EQ(Configuration::usernameFDB(), "SYSDBA");
        EXPECT_EQ(Configuration::passwordFDB(), "c2VjcmV0");
        restart();
    }
    // The write-only keys reach the file too.
    QSettings raw(m_prefs.file(), QSettings::IniFormat);
    // Booleans and numbers are stored as plain words and digits, so the file is compared as text.
    EXPECT_EQ(raw.value("isOnline").toString(), "true");
    EXPECT_EQ(raw.value("autoSyncArticulos").toString(), "false");
    EXPECT_EQ(raw.value("syncArticulosInterval").toString(), "30");
    EXPECT_EQ(AppLogger::instance().history().size(), 0u);
}

TEST_F(PreferencesTest, WrongTypeGivesTheFallbackAndAWarning) {
    // Each value is close to valid but must be refused whole: 2.5 is not cut to 2, 12x is not read
    // as 12, and 1 does not count as true. The entry for applyAnimations falls back to true, which
    // shows that bad text is not simply taken as false.
    writeRawFile("syncArticulosInterval=abc\n"
                 "syncVentasInterval=2.5\n"
                 "modeDark=maybe\n"
                 "useSyncService=1\n"
                 "applyAnimations=nope\n"
                 "empresaId=12x\n"
                 "token=a, b\n"
                 "hostFDB=@ByteArray(srv)\n");
    EXPECT_EQ(Configuration::syncArticulosInterval(), 15);
    EXPECT_EQ(Configuration::syncVentasInterval(), 15);
    EXPECT_FALSE(Configuration::modeDark());
    EXPECT_FALSE(Configuration::useSyncService());
    EXPECT_TRUE(Configuration::applyAnimations());
    EXPECT_EQ(Configuration::hostFDB(), QString());
    EXPECT_EQ(Preferences::empresaId(), 0);
    EXPECT_EQ(Preferences::token(), QString()); // an unquoted comma reads back as a list
    // Each bad entry was read once and gave one warning: six keys belong to Configuration, and
    // empresaId and token to Preferences.
    EXPECT_EQ(warningsFor("Configuration"), 6);
    EXPECT_EQ(warningsFor("Preferences"), 2);
    for (const LogEntry &e : AppLogger::instance().history()) {
        EXPECT_TRUE(e.message.startsWith("La preferencia \"")) << e.message.toStdString();
        EXPECT_FALSE(e.message.contains("a, b")) << "stored values are never logged";
    }

    // The fallback that counts is the in-memory one, once a setter has run in this process.
    Configuration::setSyncArticulosInterval(45);
    // Writing through the store bypasses the setter, so the stored text turns bad while the
    // fallback stays 45. A getter that used the initial value would return 15.
    PreferenceStore::instance().writeText(PreferenceKeys::syncArticulosInterval, "abc");
    EXPECT_EQ(Configuration::syncArticulosInterval(), 45);
}

TEST_F(PreferencesTest, ToleratedStoredForms) {
    // Blanks around a number and any letter case in a boolean are accepted without a warning, and
    // a port made of digits still reads as text.
    writeRawFile("syncArticulosInterval=\" 20 \"\nmodeDark=TRUE\nsyncParcial=False\nportFDB=3050\n");
    EXPECT_EQ(Configuration::syncArticulosInterval(), 20);
    EXPECT_TRUE(Configuration::modeDark());
    EXPECT_FALSE(Configuration::syncParcial());
    EXPECT_EQ(Configuration::portFDB(), "3050");
    EXPECT_EQ(AppLogger::instance().history().size(), 0u);
}

TEST_F(PreferencesTest, FechaSincronizacionInicialHasNoFallback) {
    const QDateTime utc(QDate(2024, 3, 5), QTime(14, 7, 1, 250), Qt::UTC);
    Configuration::setFechaSincronizacionInicial(utc);
    // A UTC time is stored with milliseconds and a Z suffix, which lets it come back as the same
    // instant whatever the local time zone.
    EXPECT_EQ(PreferenceStore::instance().readText(PreferenceKeys::fechaSincronizacionInicial, "t"),
              QString("2024-03-05T14:07:01.250Z"));
    EXPECT_EQ(Configuration::fechaSincronizacionInicial(), utc);

    // An empty optional removes the key instead of storing an empty text.
    Configuration::setFechaSincronizacionInicial(std::nullopt);
    EXPECT_FALSE(PreferenceStore::instance().contains(PreferenceKeys::fechaSincronizacionInicial));
    EXPECT_FALSE(Configuration::fechaSincronizacionInicial().has_value());

    PreferenceStore::instance().writeText(PreferenceKeys::fechaSincronizacionInicial, "ayer");
    // Unreadable text gives no value, although a valid date was set earlier in this process;
    // nothing is remembered in memory for this key.
    EXPECT_FALSE(Configuration::fechaSincronizacionInicial().has_value());
}

TEST_F(PreferencesTest, FechaExpiracionTokenFallbackRule) {
    const QDateTime local(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
    Preferences::setFechaExpiracionToken(local);
    // A local time is stored without any zone suffix, and reading takes it as local again. The
    // milliseconds are written even when they are zero.
    EXPECT_EQ(PreferenceStore::instance().readText(PreferenceKeys::fechaExpiracionToken, "t"),
              QString("2030-01-02T03:04:05.000"));
    EXPECT_EQ(Preferences::fechaExpiracionToken(), local);

    // Unparsable stored text: the fallback set in this process.
    PreferenceStore::instance().writeText(PreferenceKeys::fechaExpiracionToken, "no es fecha");
    EXPECT_EQ(Preferences::fechaExpiracionToken(), local);

    // ...and without one, the current time.
    restart();
    PreferenceStore::instance().writeText(PreferenceKeys::fechaExpiracionToken, "no es fecha");
    expectNearNow(Preferences::fechaExpiracionToken());

    // None removes the key and clears the fallback.
    Preferences::setFechaExpiracionToken(local);
    // Setting a real date just before proves the point: had only the key been removed, the getter
    // would still return 2030 from memory.
    Preferences::setFechaExpiracionToken(std::nullopt);
    EXPECT_FALSE(PreferenceStore::instance().contains(PreferenceKeys::fechaExpiracionToken));
    expectNearNow(Preferences::fechaExpiracionToken());
}

TEST_F(PreferencesTest, LastSyncDateWritesTheKeyOnly) {
    Preferences::setLastSyncDate("2024-01-01T00:00:00.000");
    // With the key gone the getter gives an empty text, so the setter kept no copy in memory. The
    // address behaves differently, as the logout test shows.
    PreferenceStore::instance().remove(PreferenceKeys::lastSyncDate);
    EXPECT_EQ(Preferences::lastSyncDate(), QString());
}

TEST_F(PreferencesTest, ClearUserDataRemovesTheSessionAndKeepsTheRest) {
    // These entries are planted as raw lines, and before the setters run, because writeRawFile()
    // replaces the whole file. The entry named other stands for a key the program does not know
    // and must not touch.
    writeRawFile("firstName=Ana\nlastName=Ruiz\nbirthDate=1990\nmail=a@b.c\nphoneUser=1\npasswordMail=x\n"
                 "sucursal=3\nnumberQuotes=2\nuserIdInt=5\nuserImageUrl=u\njwt=j\nother=kept\n");
    Preferences::setToken("tok");
    Preferences::setUsername("ana");
    Preferences::setPassword("pw");
    Preferences::setRol("admin");
    Preferences::setUrlApi("http://stored/api/");
    Preferences::setEmpresaId(7);
    Preferences::setSucursalId(9);
    Preferences::setUserId(11);
    Preferences::setFechaExpiracionToken(QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC));
    Preferences::setLastSyncDate("2024-01-01T00:00:00.000");
    Configuration::setModeDark(true);
    Configuration::setHostFDB("srv");

    Preferences::clearUserData();

    PreferenceStore &store = PreferenceStore::instance();
    // The list of cleared keys drives this loop, so a key added to it is checked here without
    // further change.
    for (const char *key : PreferenceKeys::clearedOnLogout)
        EXPECT_FALSE(store.contains(key)) << key;
    // The setters above also filled the fallbacks, and the keys are now gone, so initial values
    // here show that the memory was cleared along with the store.
    EXPECT_EQ(Preferences::userId(), 0);
    EXPECT_EQ(Preferences::token(), QString());
    EXPECT_EQ(Preferences::username(), QString());
    EXPECT_EQ(Preferences::password(), QString());
    EXPECT_EQ(Preferences::rol(), QString());
    EXPECT_EQ(Preferences::empresaId(), 0);
    expectNearNow(Preferences::fechaExpiracionToken());
    // Kept: the stored branch id, address and last pass, every local setting, foreign keys.
    EXPECT_EQ(Preferences::sucursalId(), 9);
    EXPECT_EQ(Preferences::urlApi(), "http://stored/api/");
    EXPECT_EQ(Preferences::lastSyncDate(), "2024-01-01T00:00:00.000");
    EXPECT_TRUE(Configuration::modeDark());
    EXPECT_EQ(Configuration::hostFDB(), "srv");
    EXPECT_TRUE(store.contains("other"));

    // The branch fallback was reset, the address fallback was not.
    store.remove(PreferenceKeys::sucursalId);
    store.remove(PreferenceKeys::urlApi);
    EXPECT_EQ(Preferences::sucursalId(), 0);
    EXPECT_EQ(Preferences::urlApi(), "http://stored/api/");

    // The removals reach the file.
    restart();
    QSettings raw(m_prefs.file(), QSettings::IniFormat);
    EXPECT_FALSE(raw.contains("jwt"));
    EXPECT_FALSE(raw.contains("token"));
    EXPECT_TRUE(raw.contains("modeDark"));
}

} // namespace
