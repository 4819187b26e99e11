/*
 * Runs the start of the SincronizadorCorvaneERP service against a fake service control and a
 * Firebird test database. A test arranges the settings rows, the stored preferences and the fake's
 * state, waits for startService or iniciarServicoWrapper to finish, and compares the returned
 * error, the log lines and the elevated verbs that the fake recorded. The settings rows are
 * checked before the service is queried, so tests about the service itself must add a row first.
 * The log history, the preferences and the fake outlive a single call, which is why the table
 * loops set them again for each case.
 */
#include "services/sincronizador_corvane.h"

#include "firebird_start_fixture.h"

#include "core/json/json.h"
#include "core/service/db_config.h"
#include "core/service/fake_service_control.h"
#include "core/service/service_config_file.h"

#include <QDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

using test::FakeServiceControl;
using test::logLines;
using test::logMentions;
using test::readAll;

// Passed to logLines, which keeps an entry only when its title and its key both equal this text.
const QString kFlows = QStringLiteral("SincronizarServicio");
// Has no line break at the end, while the fake answers with one added, so the expected errors also
// show that the tool's output is trimmed.
const QString kRefusal = QStringLiteral("Start-Process : Esta operación fue cancelada por el usuario.");
const QString kNoSettings =
    QStringLiteral("Error iniciando servicio: Exception: No se puede iniciar el servicio sin configuraciones.");
const QString kStarted = QStringLiteral("INFO Servicio SincronizadorCorvaneERP iniciado correctamente.");

class ServiceStartTest : public test::FirebirdStartTest {
protected:
    // The fixture and the controller share the fake, so a test can change the service's state
    // after the controller is built. The base part goes first because shortLimits and the database
    // belong to it.
    void SetUp() override {
        FirebirdStartTest::SetUp();
        m_fake = std::make_shared<FakeServiceControl>();
        m_controller = std::make_unique<SincronizadorCorvane>(m_fake);
        m_controller->setFirebirdTimeLimits(shortLimits());
    }
    // The controller goes before the base part is torn down, so it never outlives what the base
    // has set up.
    void TearDown() override {
        m_controller.reset();
        FirebirdStartTest::TearDown();
    }

    FakeServiceControl &fake() { return *m_fake; }
    SincronizadorCorvane &controller() { return *m_controller; }

    std::shared_ptr<FakeServiceControl> m_fake;
    std::unique_ptr<SincronizadorCorvane> m_controller;
};

TEST_F(ServiceStartTest, StartsInstallsOrLeavesARunningServiceAlone) {
    // One row is enough to pass the settings check, and it serves all the cases below because the
    // database is not reset between them. Without it each case would end with kNoSettings.
    ASSERT_TRUE(addSetting(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("S")));
    // The first six fields after the name's place in the table arrange the call and the fake's
    // behaviour; result, log and verbs are what must come out.
    struct Case {
        const char *name;
        bool installed;
        const char *state;
        bool wasActive;
        bool refuse;
        bool noEffect;
        ServiceActionResult result;
        QStringList log;
        QStringList verbs;
    };
    // wasActive decides only in some states. START_PENDING is left alone with a warning when it is
    // true and started when it is false, while STOP_PENDING is started even when it is true. A
    // refused create ends the action, so no start follows it.
    const Case cases[] = {
        {"not installed: installed, then started",
         false,
         "STOPPED",
         false,
         false,
         false,
         {QString(), true},
         {kStarted},
         QStringList{"create", "start"}},
        {"stopped", true, "STOPPED", false, false, false, {QString(), true}, {kStarted}, {"start"}},
        {"running: nothing is run",
         true,
         "RUNNING",
         true,
         false,
         false,
         {QString(), true},
         {QStringLiteral("INFO El servicio SincronizadorCorvaneERP ya está en ejecución.")},
         {}},
        {"starting and active before: nothing is run",
         true,
         "START_PENDING",
         true,
         false,
         false,
         {QString(), true},
         {QStringLiteral("WARNING La sincronización de SincronizadorCorvaneERP se encuentra en ejecución.")},
         {}},
        {"another state and active before: nothing is run",
         true,
         "PAUSED",
         true,
         false,
         false,
         {QString(), true},
         {QStringLiteral("WARNING La sincronización de SincronizadorCorvaneERP se encuentra en ejecución.")},
         {}},
        {"starting, not active before: started",
         true,
         "START_PENDING",
         false,
         false,
         false,
         {QString(), true},
         {kStarted},
         QStringList{"start"}},
        {"stopping and active before: started",
         true,
         "STOP_PENDING",
         true,
         false,
         false,
         {QString(), true},
         {kStarted},
         QStringList{"start"}},
        {"install refused",
         false,
         "STOPPED",
         false,
         true,
         false,
         {kRefusal, false},
         {QStringLiteral("ERROR Fallo al instalar servicio SincronizadorCorvaneERP: ") + kRefusal},
         {"create"}},
        {"start refused",
         true,
         "STOPPED",
         false,
         true,
         false,
         {kRefusal, false},
         {QStringLiteral("ERROR Fallo al iniciar servicio SincronizadorCorvaneERP: ") + kRefusal},
         {"start"}},
        // PowerShell reports success but the service stays stopped: a failure, not a success.
        {"start without effect",
         true,
         "STOPPED",
         false,
         false,
         true,
         {QStringLiteral("El servicio no se inició (estado: STOPPED)."), false},
         {QStringLiteral("ERROR Fallo al iniciar servicio SincronizadorCorvaneERP: El servicio no se inició (estado: "
                         "STOPPED).")},
         {"start"}},
    };
    // The ten cases run once with English and once with Spanish tool output, and the expectations
    // are the same, so the state has to be recognised in both languages.
    for (bool spanish : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (spanish ? " (es)" : " (en)"));
            AppLogger::instance().clearHistory();
            fake().calls.clear();
            fake().language = spanish ? FakeServiceControl::Language::spanish : FakeServiceControl::Language::english;
            fake().installed = c.installed;
            fake().state = QString::fromLatin1(c.state);
            fake().changesHaveNoEffect = c.noEffect;
            // Drops the refusal left by an earlier case; otherwise the case after "install
            // refused" would be refused too.
            fake().elevatedAnswer.reset();
            if (c.refuse)
                fake().elevatedAnswer = FakeServiceControl::answer(false, {}, kRefusal + "\r\n", 1);

            // waitFor runs the event loop until the task is done, so the checks below see the
            // final state of the log and the fake.
            const ServiceActionResult r = QCoro::waitFor(controller().startService(c.wasActive));
            EXPECT_EQ(r.error, c.result.error);
            EXPECT_EQ(r.status, c.result.status);
            EXPECT_EQ(logLines(kFlows), c.log);
            EXPECT_EQ(fake().elevatedVerbs(), c.verbs);
            // The connection of the settings check is released when the check is over.
            EXPECT_EQ(m_db.ownAttachmentCount(), 0);
        }
    }
    EXPECT_FALSE(logMentions(password()));
}

// Without settings rows for the signed-in company and branch, or without a database to read
// them from, the start stops before the service is touched.
TEST_F(ServiceStartTest, NoSettingsRowsMeansNoStart) {
    struct Case {
        const char *name;
        qint64 rowEmpresa; // 0: no row at all
        qint64 rowSucursal;
        QString storedPassword; // empty: the right one
        QString path;           // empty: the test database
    };
    const Case cases[] = {
        {"no rows", 0, 0, {}, {}},
        {"rows of another company", 8, kSucursal, {}, {}},
        {"rows of another branch", kEmpresa, 4, {}, {}},
        {"wrong password", kEmpresa, kSucursal, OpenEncrypter().encripter(QStringLiteral("otra-clave")), {}},
        {"database path not set", kEmpresa, kSucursal, {}, QStringLiteral(" ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before the row is added, so a case does not inherit the row of the one
        // before it.
        ASSERT_TRUE(m_db.reset(test::FirebirdTestDb::Schema::migrated));
        if (c.rowEmpresa) {
            ASSERT_TRUE(addSetting(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S"), c.rowEmpresa, c.rowSucursal));
        }
        // The password and the path are written in every case, also when they are the right ones,
        // so that a wrong value from an earlier case does not stay in the preferences.
        Configuration::setPasswordFDB(c.storedPassword.isEmpty() ? OpenEncrypter().encripter(password())
                                                                 : c.storedPassword);
        // An empty path in the table already means the test database, so the unset path is written
        // as one blank. It is not empty, takes the second branch, and trimmed() turns it into the
        // empty string that is stored.
        Configuration::setPathFDB(c.path.isEmpty() ? m_db.config().database : c.path.trimmed());
        AppLogger::instance().clearHistory();
        fake().calls.clear();

        const ServiceActionResult r = QCoro::waitFor(controller().startService(false));
        // A failed connection gives the same error as missing rows: the wrong password and the
        // unset path also end in kNoSettings.
        EXPECT_EQ(r.error, kNoSettings);
        EXPECT_FALSE(r.status);
        EXPECT_EQ(logLines(kFlows), QStringList{QStringLiteral("ERROR ") + kNoSettings});
        EXPECT_TRUE(fake().calls.empty()) << "nothing is queried, installed or started";
        EXPECT_EQ(m_db.ownAttachmentCount(), 0);
        EXPECT_FALSE(logMentions(password()));
    }
}

TEST_F(ServiceStartTest, DatabaseErrorIsTheStartsError) {
    // The connection still works here and the query is what fails, so the database's own text,
    // which names the table, must reach the caller.
    ASSERT_TRUE(m_db.exec(QStringLiteral("DROP TABLE CONFIGURACIONES")));
    const ServiceActionResult r = QCoro::waitFor(controller().startService(false));
    EXPECT_FALSE(r.status);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Error iniciando servicio: "))) << r.error.toStdString();
    // kNoSettings begins with the same prefix, so the check of the prefix alone could not tell the
    // two errors apart.
    EXPECT_NE(r.error, kNoSettings);
    EXPECT_TRUE(r.error.contains(QStringLiteral("CONFIGURACIONES"))) << r.error.toStdString();
    EXPECT_EQ(logLines(kFlows), QStringList{QStringLiteral("ERROR ") + r.error});
    EXPECT_TRUE(fake().calls.empty());
    EXPECT_FALSE(r.error.contains(password()));
    EXPECT_FALSE(logMentions(password()));
}

// The wrapper that the start button calls: the configuration file is rewritten before every
// start, whatever the service's state.
TEST_F(ServiceStartTest, WrapperRewritesTheFileBeforeEveryStart) {
    ASSERT_TRUE(addSetting(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("S")));
    // The wrapper returns the error text to show, and nullopt when there is none.
    EXPECT_EQ(QCoro::waitFor(controller().iniciarServicoWrapper()), std::nullopt);
    EXPECT_EQ(fake().elevatedVerbs(), (QStringList{"create", "start"}));
    EXPECT_EQ(fake().state, QStringLiteral("RUNNING"));

    const test::FirebirdTestConfig &c = m_db.config();
    Json file = parseJson(readAll(ServiceConfigFile::path()));
    EXPECT_EQ(file["HOST"], toStd(c.host));
    EXPECT_EQ(file["PUERTO"], c.port);
    // The file holds the path in the form that rutaBdOf gives it, not as the configuration has it.
    EXPECT_EQ(file["RUTABD"], toStd(DBConfig::rutaBdOf(c.database)));
    EXPECT_EQ(file["USUARIO"], toStd(c.user));
    EXPECT_EQ(file["CLAVE"], toStd(c.password));
    EXPECT_EQ(file["EMAIL"], "tienda@example.com");

    // Running now: nothing is started, but the file follows the preferences.
    Preferences::setUsername(QStringLiteral("otra@example.com"));
    AppLogger::instance().clearHistory();
    EXPECT_EQ(QCoro::waitFor(controller().iniciarServicoWrapper()), std::nullopt);
    // The fake's calls are not cleared between the two runs, so an unchanged list means that the
    // second run added no verb.
    EXPECT_EQ(fake().elevatedVerbs(), (QStringList{"create", "start"}));
    file = parseJson(readAll(ServiceConfigFile::path()));
    EXPECT_EQ(file["EMAIL"], "otra@example.com");
    EXPECT_EQ(logLines(kFlows), QStringList{QStringLiteral("INFO El servicio SincronizadorCorvaneERP ya está en "
                                                           "ejecución.")});
    EXPECT_FALSE(logMentions(password()));
}

TEST_F(ServiceStartTest, WrapperStartsEvenWhenTheFileCannotBeWritten) {
    ASSERT_TRUE(addSetting(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("S")));
    // Puts a folder with a subfolder where the file should go. A folder cannot be opened for
    // writing, and one that is not empty cannot simply be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(ServiceConfigFile::path() + QStringLiteral("/dentro")));
    EXPECT_EQ(QCoro::waitFor(controller().iniciarServicoWrapper()), std::nullopt);
    EXPECT_EQ(fake().state, QStringLiteral("RUNNING"));
    // These two entries have their own title and key, so they stay out of the start's single line
    // under kFlows.
    EXPECT_EQ(logLines(QStringLiteral("SincronizadorCorvane")).size(), 2);
    EXPECT_EQ(logLines(kFlows), QStringList{kStarted});
}

TEST_F(ServiceStartTest, WrapperWithoutSettingsRowsShowsWhyAndStillWritesTheFile) {
    // The wrapper hands on the error of startService unchanged.
    EXPECT_EQ(QCoro::waitFor(controller().iniciarServicoWrapper()), std::optional<QString>(kNoSettings));
    EXPECT_TRUE(fake().elevatedVerbs().isEmpty());
    // readAll gives empty bytes for a file it cannot open, so a missing file fails here as well.
    // HOST must be the first key, with no space before it.
    EXPECT_TRUE(readAll(ServiceConfigFile::path()).startsWith("{\"HOST\":"));
}

} // namespace
} // namespace corvane
