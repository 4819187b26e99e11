#include "state_fixture.h"

#include "core/cipher/open_encrypter.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "services/tool_stand_ins.h"
#include "state/app_stores.h"
#include "state/firebird_settings.h"
#include "state/ui_state.h"
#include "store/firebird/firebird_bd.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "support/firebird_test_db.h"

#include <QDir>
#include <QTcpServer>

#include <stdexcept>

namespace corvane::test {
namespace {

// The company and branch must match the preferences set in SetUp and the ids used in saveLocal, or
// the rows would not be found. The id stays unset, since these rows have not been stored yet.
Configuracion row(const QString &nombre, const QString &valor) {
    Configuracion c;
    c.empresaApiId = 3;
    c.sucursalApiId = 5;
    c.nombre = nombre;
    c.valor = valor;
    return c;
}

QStringList names(const std::vector<Configuracion> &rows) {
    QStringList out;
    for (const Configuracion &r : rows)
        out.append(r.nombre + QLatin1Char('=') + r.valor);
    return out;
}

// A port on which nothing listens.
int closedPort() {
    // Port 0 lets the system pick a free port. The server is destroyed on return, which closes
    // that port again, so a connection to the returned number finds no listener.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

class FirebirdSettingsTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
    }
    void TearDown() override {
        // The tab was built on the context, so it goes before the base class takes its own state
        // down.
        m_tab.reset();
        StateTest::TearDown();
    }
    // Builds the tab on first use. A test can therefore change the configuration first, and after
    // restart() it must reset m_tab, or it would go on using a tab made for the previous context.
    FirebirdSettings &tab() {
        if (!m_tab)
            m_tab = std::make_unique<FirebirdSettings>(context());
        return *m_tab;
    }
    // Looked up afresh at each call, so it follows the stores of the current context after a
    // restart.
    ConfiguracionesDao &dao() { return context().stores().sqlite().configuracionesDao(); }
    // The local rows of this company and branch are exactly these (the database file outlives
    // restart()).
    void saveLocal(const QList<Configuracion> &rows) {
        for (const Configuracion &r : await(dao().getList(3, 5)))
            await(dao().deleteById(*r.id));
        // A fatal assertion leaves only this function, not the calling test, which goes on with
        // the rows saved so far.
        for (const Configuracion &r : rows)
            ASSERT_TRUE(await(dao().save(r)).has_value());
    }
    QStringList localRows() { return names(await(dao().getList(3, 5))); }
    // The Firebird test database with empty tables, and its connection stored as the program's.
    bool useFirebird(FirebirdTestDb &db, const FirebirdTestConfig &config) {
        // False means the database is not usable; callers then print db.error(). The configuration
        // is left untouched in that case.
        if (!db.isReady() || !db.reset(FirebirdTestDb::Schema::migrated))
            return false;
        Configuration::setHostFDB(config.host);
        Configuration::setPortFDB(QString::number(config.port));
        Configuration::setPathFDB(config.database);
        Configuration::setUsernameFDB(config.user);
        // The configuration holds the password enciphered, so it has to be enciphered here as the
        // tab would do it.
        Configuration::setPasswordFDB(OpenEncrypter().encripter(config.password));
        return true;
    }

    std::unique_ptr<FirebirdSettings> m_tab;
};

// Each case has one expected message, or none for a valid host. Blanks alone count as empty, and
// blanks around a good address are accepted. Where two parts are wrong, the left one wins: with
// 300 followed by 01, the range error is reported and the leading zero is not.
TEST_F(FirebirdSettingsTest, HostCheckNamesTheFirstFault) {
    const struct {
        QString host;
        std::optional<QString> error;
    } cases[] = {
        {QString(), FirebirdSettings::kHostEmpty},
        {QStringLiteral("   "), FirebirdSettings::kHostEmpty},
        {QStringLiteral("192.168.01.1"), FirebirdSettings::kLeadingZeros},
        {QStringLiteral("192.168.1"), FirebirdSettings::kHostFormat},
        {QStringLiteral("1.2.3.4.5"), FirebirdSettings::kHostFormat},
        {QStringLiteral("192.168.1.256"), FirebirdSettings::kOctetRange},
        {QStringLiteral("10..1.1"), FirebirdSettings::kOctetEmpty},
        {QStringLiteral("10.a.1.1"), FirebirdSettings::kDigitsOnly},
        // The first faulty part decides.
        {QStringLiteral("300.01.1.1"), FirebirdSettings::kOctetRange},
        {QStringLiteral("0.0.0.0"), std::nullopt},
        {QStringLiteral(" 192.168.1.10 "), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FirebirdSettings::hostError(c.host), c.error) << c.host.toStdString();
}

TEST_F(FirebirdSettingsTest, FormStartsFromTheStoredConnection) {
    Configuration::setHostFDB(QStringLiteral("10.0.0.2"));
    // An empty path drives the first pickerStartFolder() check below; the stored path set later
    // drives the second.
    Configuration::setPathFDB(QString());
    // No user is stored by this test, so the form falls back to Firebird's usual administrator
    // name.
    EXPECT_EQ(FirebirdSettings::storedForm().user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(FirebirdSettings::storedForm().host, QStringLiteral("10.0.0.2"));
    // The password field starts empty; whether one is stored is asked separately through
    // hasStoredPassword().
    EXPECT_EQ(FirebirdSettings::storedForm().password, QString());
    EXPECT_FALSE(tab().hasStoredPassword());
    EXPECT_EQ(FirebirdSettings::pickerStartFolder(), QDir::toNativeSeparators(m_dir.path() + QStringLiteral("/bin")));
    Configuration::setPathFDB(QStringLiteral("/datos/erp.fdb"));
    // A stored path is handed over as it is, file name included, and not cut down to its folder.
    EXPECT_EQ(FirebirdSettings::pickerStartFolder(), QStringLiteral("/datos/erp.fdb"));
}

// The picker blocks the whole window while its dialog is open, and lets go also when the
// dialog fails.
TEST_F(FirebirdSettingsTest, PathPickerBlocksTheApplicationWhileOpen) {
    Configuration::setPathFDB(QStringLiteral("/datos"));
    const struct {
        const char *name;
        QString chosen;
        bool throws;
        std::optional<QString> result;
    } cases[] = {
        {"chosen", QStringLiteral("/datos/erp.fdb"), false, QStringLiteral("/datos/erp.fdb")},
        {"cancelled", QString(), false, std::nullopt},
        {"dialog fails", QString(), true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::pair<bool, bool> whileOpen;
        QString start;
        std::optional<QString> result;
        // Plays the dialog: it records the start folder and the block state at the moment the
        // picker calls it. Both are noted before the throw, so they can be checked in the failing
        // case as well.
        auto dialog = [&](const QString &folder) {
            start = folder;
            whileOpen = context().ui().blockApp();
            if (c.throws)
                throw std::runtime_error("sin diálogo");
            return c.chosen;
        };
        // When the dialog throws, the exception must reach the caller. result then keeps its
        // initial empty value, which is what that case expects.
        if (c.throws)
            EXPECT_THROW(tab().pickPath(dialog), std::runtime_error);
        else
            result = tab().pickPath(dialog);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(start, QStringLiteral("/datos"));
        EXPECT_EQ(whileOpen, std::make_pair(true, false));
        // Runs after the throwing case too, so a block that is lifted only on a normal return
        // would fail here.
        EXPECT_EQ(context().ui().blockApp(), std::make_pair(false, false));
    }
}

// The connection test against the Firebird server: what the user is told, what is stored, and
// the local settings rows copied into Firebird with the company row.
TEST_F(FirebirdSettingsTest, ConnectStoresTheConnectionOnlyWhenItWorks) {
    QString why;
    const std::optional<FirebirdTestConfig> config = firebirdTestConfig(&why);
    if (!config)
        GTEST_SKIP() << why.toStdString();
    const QString right = config->password;
    const QString port = QString::number(config->port);
    const QString oldCipher = OpenEncrypter().encripter(QStringLiteral("anterior"));
    // The stored text is later compared with this one, which relies on encripter giving the same
    // output for the same password.
    const QString rightCipher = OpenEncrypter().encripter(right);
    // What the configuration holds before the attempt: no password, the correct one, or an
    // outdated one.
    enum class Stored { none, right, old };
    // The password cases cover three rules: a blank entry falls back to the stored password, a
    // typed one replaces it without its leading blank, and a failed attempt leaves the stored
    // value as it was. With the outdated password stored and nothing typed, the attempt fails and
    // the outdated cipher stays.
    const struct {
        const char *name;
        Stored stored;
        QString password;
        QString port;
        bool connects;
        QString passwordAfter; // as stored, enciphered
    } cases[] = {
        {"first connection", Stored::none, right, port, true, rightCipher},
        {"blank new password keeps the stored one", Stored::right, QStringLiteral("   "), port, true, rightCipher},
        {"new password replaces the stored one", Stored::old, QLatin1Char(' ') + right, port, true, rightCipher},
        {"wrong password", Stored::none, QStringLiteral("no-es-esta"), port, false, QString()},
        {"stored password is wrong", Stored::old, QString(), port, false, oldCipher},
        {"nothing listens", Stored::none, right, QString::number(closedPort()), false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        m_tab.reset();
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
        FirebirdTestDb db;
        ASSERT_TRUE(db.isReady() && db.reset(FirebirdTestDb::Schema::migrated)) << db.error().toStdString();
        // A host that differs from the test server's, so that the checks below can tell whether
        // the form was stored.
        Configuration::setHostFDB(QStringLiteral("10.9.9.9"));
        Configuration::setPasswordFDB(c.stored == Stored::right ? rightCipher
                                      : c.stored == Stored::old ? oldCipher
                                                                : QString());
        saveLocal({row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S")),
                   row(QStringLiteral("EMAIL"), QStringLiteral("x@y.z"))});
        // Firebird already holds SYNC_VENTAS with 'N' while the local row says 'S'. The copy must
        // overwrite this row and add EMAIL, which it lacks.
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO CONFIGURACIONES (NOMBRE, VALOR, EMPRESA_API_ID, "
                                           "SUCURSAL_API_ID) VALUES ('SYNC_VENTAS', 'N', 3, 5)")));

        // Noted before the attempt, because a failed connection must leave this answer unchanged.
        const bool flipped = tab().hasStoredPassword();
        // The blanks around the host must be trimmed: on success the stored host is compared with
        // the plain one.
        const FirebirdForm form{QLatin1Char(' ') + config->host + QLatin1Char(' '), c.port, config->database,
                                config->user, c.password};
        EXPECT_EQ(await(tab().connectDatabase(form)), c.connects);

        EXPECT_FALSE(tab().isConnecting());
        EXPECT_EQ(Configuration::passwordFDB(), c.passwordAfter);
        if (c.connects) {
            EXPECT_EQ(messages(), QList<UserMessage>{success(FirebirdSettings::kConnected)});
            EXPECT_EQ(Configuration::hostFDB(), config->host);
            EXPECT_EQ(Configuration::portFDB(), c.port);
            EXPECT_EQ(Configuration::pathFDB(), config->database);
            EXPECT_TRUE(tab().hasStoredPassword());
            EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM CONFIGURACIONES WHERE EMPRESA_API_ID = 3 AND "
                                              "SUCURSAL_API_ID = 5 AND ((NOMBRE = 'SYNC_VENTAS' AND VALOR = 'S') "
                                              "OR (NOMBRE = 'EMAIL' AND VALOR = 'x@y.z'))")),
                      2);
            // Two rows in the whole table: SYNC_VENTAS was updated in place. Inserting it a second
            // time would give three.
            EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM CONFIGURACIONES")), 2);
            EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM EMPRESAS WHERE EMPRESA_API_ID = 3")), 1);
            // The program's own store now answers on the new connection.
            EXPECT_TRUE(context().stores().firebird().hasConnection());
        } else {
            EXPECT_EQ(messages(), QList<UserMessage>{danger(FirebirdSettings::kConnectFailed)});
            // Still the host from before the attempt, so nothing of the form was stored.
            EXPECT_EQ(Configuration::hostFDB(), QStringLiteral("10.9.9.9"));
            EXPECT_EQ(tab().hasStoredPassword(), flipped);
            EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM EMPRESAS")), 0);
            // db has its own connection, so it can look even when the tab failed to connect. A row
            // with 'S' could only have come from the local settings.
            EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM CONFIGURACIONES WHERE VALOR = 'S'")), 0);
        }
        // The plain password must not reach the log, whether the attempt worked or failed.
        EXPECT_FALSE(logMessages().join(QLatin1Char('\n')).contains(right));
    }
}

// A port that does not read as a whole number is tried as 3050 and stored as typed.
TEST_F(FirebirdSettingsTest, UnreadablePortIsTriedAsTheDefault) {
    QString why;
    const std::optional<FirebirdTestConfig> config = firebirdTestConfig(&why);
    if (!config)
        GTEST_SKIP() << why.toStdString();
    // The fallback port can only lead to a connection if the test server listens there.
    if (config->port != FirebirdSettings::kDefaultPort)
        GTEST_SKIP() << "the test server does not listen on 3050";
    FirebirdTestDb db;
    ASSERT_TRUE(db.isReady() && db.reset(FirebirdTestDb::Schema::migrated)) << db.error().toStdString();
    // Twenty digits, more than a 64-bit integer can hold: the text is all digits, yet it does not
    // convert to a number.
    const QString huge = QStringLiteral("99999999999999999999");
    EXPECT_TRUE(await(
        tab().connectDatabase(FirebirdForm{config->host, huge, config->database, config->user, config->password})));
    // The typed text is kept even though another port was used for the connection.
    EXPECT_EQ(Configuration::portFDB(), huge);
}

// The operating-mode switch against the service tool stand-ins: messages, stored mode, the
// program's own timers and the service afterwards.
TEST_F(FirebirdSettingsTest, SwitchInstallsOrAsksBeforeRemoving) {
    using Outcome = FirebirdSettings::SwitchOutcome;
    // Turning the mode on stops both engines and installs the service only if it is missing.
    // Turning it off acts at once when there is no service; with one installed it changes nothing
    // yet and asks for confirmation, with the switch left busy. A failed installation or a missing
    // value leaves mode and engines as they were.
    const struct {
        const char *name;
        bool installed;
        bool modeBefore;
        std::optional<bool> value;
        bool installFails;
        Outcome outcome;
        QList<UserMessage> messages;
        bool modeAfter;
        QStringList engines;
        bool installedAfter;
        bool busyAfter;
    } cases[] = {
        {"on installs",
         false,
         false,
         true,
         false,
         Outcome::changed,
         {success(FirebirdSettings::kInstalled)},
         true,
         {QStringLiteral("sales:stop"), QStringLiteral("articles:stop")},
         true,
         false},
        {"failed install",
         false,
         false,
         true,
         true,
         Outcome::unchanged,
         {danger(FirebirdSettings::kInstallFailed + QStringLiteral("Acceso denegado."))},
         false,
         {},
         false,
         false},
        {"on with the service installed",
         true,
         false,
         true,
         false,
         Outcome::changed,
         {},
         true,
         {QStringLiteral("sales:stop"), QStringLiteral("articles:stop")},
         true,
         false},
        {"off without a service",
         false,
         true,
         false,
         false,
         Outcome::changed,
         {},
         false,
         {QStringLiteral("sales")},
         false,
         false},
        {"off with the service installed",
         true,
         true,
         false,
         false,
         Outcome::confirmUninstall,
         {},
         true,
         {},
         true,
         true},
        {"no value", true, true, std::nullopt, false, Outcome::unchanged, {}, true, {}, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        m_tab.reset();
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
        // Set before tab() is first called in this case, so the tab is built with the mode already
        // in place.
        Configuration::setUseSyncService(c.modeBefore);
        ToolStandIns tools;
        ASSERT_TRUE(tools.isValid());
        if (c.installed)
            tools.put(QStringLiteral("state"), "4  RUNNING");
        if (c.installFails) {
            // A non-zero exit code makes the tool fail, and its error text must appear at the end
            // of the message shown to the user.
            tools.put(QStringLiteral("powershell.exit"), "1");
            tools.put(QStringLiteral("powershell.err"), "Acceso denegado.");
        }
        // These rows decide which engines come back when the mode is turned off: sales is on and
        // articles is off, so the log holds "sales" alone.
        saveLocal({row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S")),
                   row(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("N"))});

        EXPECT_EQ(await(tab().switchService(c.value)), c.outcome);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(context().ui().useSyncService(), c.modeAfter);
        EXPECT_EQ(Configuration::useSyncService(), c.modeAfter);
        // The whole log is compared in order, so an engine started or stopped without need fails
        // the case.
        EXPECT_EQ(calls->log, c.engines);
        EXPECT_EQ(tools.installed(), c.installedAfter);
        EXPECT_EQ(tab().isSwitchBusy(), c.busyAfter);
        if (c.busyAfter) {
            // "Cancelar" in the removal dialog: only the spinner goes.
            tab().uninstallDismissed();
            // Dismissing the dialog ends the busy state, but the service stays installed and the
            // mode stays on.
            EXPECT_FALSE(tab().isSwitchBusy());
            EXPECT_TRUE(tools.installed());
            EXPECT_TRUE(Configuration::useSyncService());
        }
    }
}

// Stops with the service stand-ins: stop, removal, their failures, and the settings rows
// held in Firebird carried back into SQLite.
TEST_F(FirebirdSettingsTest, UninstallReturnsToTheProgramsOwnStore) {
    QString why;
    const std::optional<FirebirdTestConfig> config = firebirdTestConfig(&why);
    if (!config)
        GTEST_SKIP() << why.toStdString();
    // A PowerShell that stops the service but never removes it.
    const QByteArray keepsService = R"SH(#!/bin/sh
dir=$(dirname "$0")
line=${6#?}
case "${line%% *}" in
  stop) printf '1  STOPPED' > "$dir/state" ;;
esac
exit 0
)SH";
    // keepsService runs the script above. It drops the first character of its sixth argument and
    // looks at the first word: "stop" sets the state to stopped, while other words change nothing.
    // As it exits with 0 each time, a removal looks successful although the service is still
    // there.
    enum class Tool { works, stopFails, keepsService };
    // The expected local rows after the copy. SYNC_VENTAS keeps its local 'N' although Firebird
    // says 'S'; the other two exist only in Firebird and are added after it.
    const QStringList copied{QStringLiteral("SYNC_VENTAS=N"), QStringLiteral("SYNC_ARTICULOS=S"),
                             QStringLiteral("EMAIL=x@y.z")};
    // Both successful cases start the articles engine only. Firebird has sales and articles
    // switched on, but the local row has sales off, so this also shows that the program reads its
    // settings from SQLite again once the service is gone.
    const struct {
        const char *name;
        QByteArray state;
        Tool tool;
        bool closes;
        QList<UserMessage> messages;
        bool installedAfter;
        QStringList engines;
    } cases[] = {
        {"running service",
         "4  RUNNING",
         Tool::works,
         true,
         {success(FirebirdSettings::kUninstalled)},
         false,
         {QStringLiteral("articles")}},
        {"stopped service",
         "1  STOPPED",
         Tool::works,
         true,
         {success(FirebirdSettings::kUninstalled)},
         false,
         {QStringLiteral("articles")}},
        {"stop fails",
         "4  RUNNING",
         Tool::stopFails,
         false,
         {danger(FirebirdSettings::kUninstallFailed + QStringLiteral("Fallo al detener servicio: Acceso denegado."))},
         true,
         {}},
        {"removal fails",
         "4  RUNNING",
         Tool::keepsService,
         false,
         {danger(FirebirdSettings::kUninstallFailed + QStringLiteral("El servicio sigue instalado."))},
         true,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        m_tab.reset();
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
        FirebirdTestDb db;
        // Comes before the inserts and before the tab is used, because it empties the tables and
        // points the program at this database.
        ASSERT_TRUE(useFirebird(db, *config)) << db.error().toStdString();
        Configuration::setUseSyncService(true);
        for (const auto &[nombre, valor] :
             {std::pair{"SYNC_VENTAS", "S"}, std::pair{"SYNC_ARTICULOS", "S"}, std::pair{"EMAIL", "x@y.z"}}) {
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO CONFIGURACIONES (NOMBRE, VALOR, EMPRESA_API_ID, "
                                               "SUCURSAL_API_ID) VALUES (?, ?, 3, 5)"),
                                {QString::fromLatin1(nombre), QString::fromLatin1(valor)}))
                << db.error().toStdString();
        }
        // The one row present on both sides, with a different value, to show which side wins.
        saveLocal({row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("N"))});
        ToolStandIns tools;
        ASSERT_TRUE(tools.isValid());
        tools.put(QStringLiteral("state"), c.state);
        if (c.tool == Tool::stopFails) {
            tools.put(QStringLiteral("powershell.exit"), "1");
            tools.put(QStringLiteral("powershell.err"), "Acceso denegado.");
        } else if (c.tool == Tool::keepsService) {
            tools.put(QStringLiteral("powershell"), keepsService);
        }

        // Removal starts from the state that this question leaves behind, with the service
        // installed and the switch busy. The test stops if that state is not reached.
        ASSERT_EQ(await(tab().switchService(false)), FirebirdSettings::SwitchOutcome::confirmUninstall);
        // The return value tells whether the dialog may close: true only when the service was
        // removed.
        EXPECT_EQ(await(tab().uninstall()), c.closes);

        EXPECT_EQ(messages(), c.messages);
        // The busy state ends after a failure as well, so the user can try again.
        EXPECT_FALSE(tab().isSwitchBusy());
        EXPECT_EQ(tools.installed(), c.installedAfter);
        // The mode goes off only with the service gone.
        EXPECT_EQ(Configuration::useSyncService(), !c.closes);
        EXPECT_EQ(context().ui().useSyncService(), !c.closes);
        // On failure the log stays empty: the program's own engines must not start while the
        // service is still installed.
        EXPECT_EQ(calls->log, c.engines);
        // Rows already kept locally are not copied again; the others stay copied either way.
        EXPECT_EQ(localRows(), copied);
    }
}

} // namespace
} // namespace corvane::test
