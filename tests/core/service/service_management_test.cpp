/*
 * Checks the service management layer from its pure helpers up to whole operations. The first
 * tests feed text and argument lists to the static functions that parse query output and build the
 * quoted elevated command. The fixture tests then run install, uninstall, start, stop and status
 * against a simulated service shared with the object under test, looking at the returned message,
 * the recorded calls and the log. An operation counts as done when a query after the elevated
 * change confirms it, so many failure cases let PowerShell succeed while the service stays as it
 * was.
 */
#include "core/service/service_management.h"

#include "core/log/app_logger.h"
#include "core/service/fake_service_control.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

using test::FakeServiceControl;

const QString kName = QStringLiteral("SincronizadorCorvaneERP");
const QString kExe = QStringLiteral("C:\\Prog\\CorvaneServices\\corvane_services_erp.exe");

// The log history is shared by the whole process, so lines with another title or key are left out.
// An entry comes back as level, blank, message, for example "ERROR Fallo al crear servicio ...".
QStringList serviceLog() {
    QStringList lines;
    for (const LogEntry &e : AppLogger::instance().history()) {
        if (e.title == QLatin1String("ServiceManagement") && e.key == QLatin1String("ServiceManagement"))
            lines.append(logLevelName(e.level) + QLatin1Char(' ') + e.message);
    }
    return lines;
}

// GoogleTest builds a new fixture for each test, so the simulated service starts out not
// installed. The log outlives the fixture, which is why SetUp clears it.
class ServiceManagementTest : public ::testing::Test {
protected:
    void SetUp() override { AppLogger::instance().clearHistory(); }

    FakeServiceControl &fake() { return *m_fake; }
    ServiceManagement &sm() { return m_sm; }

    // Declared before m_sm because members are built in declaration order and m_sm takes this
    // pointer. Both share one object, so a field set through fake() affects the next call made
    // through sm().
    std::shared_ptr<FakeServiceControl> m_fake = std::make_shared<FakeServiceControl>();
    ServiceManagement m_sm{m_fake};
};

// The label and the state word are matched in either language, with any letter case, with or
// without accents, and with blanks, tabs or nothing around the colon.
TEST(ServiceStateParse, ReadsEnglishAndSpanishOutputs) {
    struct Case {
        const char *output;
        // No value means that no state was recognised. That differs from NOT_FOUND, which is a
        // definite answer: error 1060 gives NOT_FOUND, while error 5 gives no value.
        std::optional<QString> state;
    };
    const Case cases[] = {
        {"STATE : 4 RUNNING", QStringLiteral("RUNNING")},
        {"ESTADO : 1 DETENIDO", QStringLiteral("STOPPED")},
        {"Estado : 2 iniciándose", QStringLiteral("START_PENDING")},
        {"ESTADO : 2 INICIANDOSE", QStringLiteral("START_PENDING")},
        {"STATE : 7 PAUSED", QStringLiteral("PAUSED")},
        {"ESTADO : 3 DETENIÉNDOSE", QStringLiteral("STOP_PENDING")},
        {"estado:3 deteniendose", QStringLiteral("STOP_PENDING")},
        {"ESTADO              : 4  EN_EJECUCIÓN", QStringLiteral("RUNNING")},
        {"estado : 4 en_ejecucion", QStringLiteral("RUNNING")},
        {"SERVICE_NAME: X\r\n        TYPE               : 10  WIN32_OWN_PROCESS\r\n"
         "        STATE              : 3  STOP_PENDING\r\n                (STOPPABLE)\r\n",
         QStringLiteral("STOP_PENDING")},
        {"\tSTATE\t:\t1\tSTOPPED", QStringLiteral("STOPPED")},
        // The "service does not exist" answer wins over everything else.
        {"[SC] OpenService FAILED 1060:\r\nSTATE : 4 RUNNING", QStringLiteral("NOT_FOUND")},
        {"[sc] openservice failed 1060: no existe", QStringLiteral("NOT_FOUND")},
        // No state line: the plain words decide.
        {"the service is RUNNING somewhere", QStringLiteral("RUNNING")},
        {"STATE : RUNNING", QStringLiteral("RUNNING")},
        {"service stopped", QStringLiteral("STOPPED")},
        {"[SC] OpenService FAILED 5: Access is denied.", std::nullopt},
        {"État : 1 ARRÊTÉ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        // The table holds accented text, so it is decoded as UTF-8 explicitly. The raw output is
        // printed on failure to show which row broke.
        EXPECT_EQ(ServiceManagement::parseStateFromScQuery(QString::fromUtf8(c.output)), c.state) << c.output;
    }
}

// "binPath= " keeps a blank at its end while "displayName=" has none, and the display name is put
// in capitals. Without automatic start the "start= auto" item is left out altogether, so seven
// arguments become six.
TEST(ServiceArguments, CreateLineKeepsTheToolsOddBlanks) {
    EXPECT_EQ(ServiceManagement::createArguments(kName, kExe, true, QStringLiteral("Sincronizador Corvane ERP")),
              (QStringList{"create", kName, "binPath= ", "\"" + kExe + "\"", "start= auto",
                           "displayName=", "\"SINCRONIZADOR CORVANE ERP\""}));
    EXPECT_EQ(ServiceManagement::createArguments(kName, kExe, false, QStringLiteral("Otro")),
              (QStringList{"create", kName, "binPath= ", "\"" + kExe + "\"", "displayName=", "\"OTRO\""}));

    // The arguments are joined with one blank each. Together with the blank inside "binPath= "
    // that gives two blanks before the path, but one after "displayName=".
    const QString q = ServiceManagement::quoteForPowerShell(
        ServiceManagement::createArguments(kName, kExe, true, QStringLiteral("Sincronizador Corvane ERP")));
    EXPECT_EQ(q, "'create SincronizadorCorvaneERP binPath=  \"" + kExe +
                     "\" start= auto displayName= \"SINCRONIZADOR CORVANE ERP\"'");
}

// PowerShell ends a single-quoted string at a straight quote and also at the curly quotes U+2018
// to U+201B, so each of them is doubled: O'Brien becomes O''Brien, and a''b becomes a''''b. Dollar
// signs, backticks and double quotes have no special meaning inside single quotes and pass
// unchanged. An empty list still gives the pair ''.
TEST(ServiceArguments, PowerShellQuotingDoublesEverySingleQuote) {
    struct Case {
        QStringList args;
        QString quoted;
    };
    const Case cases[] = {
        {{"stop", "Servicio"}, "'stop Servicio'"},
        {{"query", "O'Brien"}, "'query O''Brien'"},
        {{"query", "a''b"}, "'query a''''b'"},
        {{"query", QString::fromUtf8("x\u2018y\u2019z")}, QString::fromUtf8("'query x\u2018\u2018y\u2019\u2019z'")},
        {{"query", QString::fromUtf8("\u201A\u201B")}, QString::fromUtf8("'query \u201A\u201A\u201B\u201B'")},
        {{"query", "'; Remove-Item C:\\ -Recurse; '"}, "'query ''; Remove-Item C:\\ -Recurse; '''"},
        {{"query", "$(evil) `n \"x\""}, "'query $(evil) `n \"x\"'"},
        {{}, "''"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServiceManagement::quoteForPowerShell(c.args), c.quoted) << c.args.join('|').toStdString();
}

// The quoted tool line has to stay sixth, because FakeServiceControl reads it at index 5. -Verb
// RunAs asks for administrator rights, and -Wait holds PowerShell until the tool has ended;
// without it the query that follows could still see the old state.
TEST(ServiceArguments, ElevatedRunHasElevenArguments) {
    const QStringList args = ServiceManagement::elevatedArguments({"start", "O'Neil"});
    EXPECT_EQ(args, (QStringList{"-NoProfile", "-Command", "Start-Process", "sc.exe", "-ArgumentList",
                                 "'start O''Neil'", "-Verb", "RunAs", "-WindowStyle", "Hidden", "-Wait"}));
    EXPECT_EQ(args.size(), 11);
}

// The flag true selects the elevated route. The direct call passes its arguments as they are,
// while the elevated one wraps them into a single quoted line.
TEST_F(ServiceManagementTest, RunsTheToolDirectlyOrThroughPowerShell) {
    fake().installed = true;
    QCoro::waitFor(sm().run({"query", kName}));
    QCoro::waitFor(sm().run({"stop", kName}, true));
    ASSERT_EQ(fake().calls.size(), 2u);
    EXPECT_EQ(fake().calls[0].program, "sc.exe");
    EXPECT_EQ(fake().calls[0].arguments, (QStringList{"query", kName}));
    EXPECT_EQ(fake().calls[1].program, "powershell");
    EXPECT_EQ(fake().calls[1].arguments, ServiceManagement::elevatedArguments({"stop", kName}));
}

// Both routes log the failure. The result's error text names the program that could not start,
// which is powershell for the elevated run.
TEST_F(ServiceManagementTest, ToolThatCannotStartIsLoggedAndReported) {
    fake().toolMissing = true;
    const ServiceCommandResult plain = QCoro::waitFor(sm().run({"query", kName}));
    const ServiceCommandResult elevated = QCoro::waitFor(sm().run({"start", kName}, true));
    EXPECT_FALSE(plain.ok);
    EXPECT_TRUE(plain.stdOut.isEmpty());
    EXPECT_EQ(plain.stdErr, "El programa sc.exe no está disponible en este sistema o no se pudo iniciar.");
    EXPECT_FALSE(elevated.ok);
    EXPECT_EQ(serviceLog(),
              (QStringList{"ERROR Error ejecutando sc.exe query " + kName +
                               ": El programa sc.exe no está disponible en este sistema o no se pudo iniciar.",
                           // The tool's name stands in the line even for the elevated run.
                           "ERROR Error ejecutando sc.exe start " + kName +
                               ": El programa powershell no está disponible en este sistema o no se pudo iniciar."}));
}

// A missing service (1060) is a normal answer to this question and leaves the log empty. Any other
// failure, here code 5, also gives false but is logged.
TEST_F(ServiceManagementTest, InstalledCheckLogsOnlyUnexpectedFailures) {
    fake().installed = true;
    EXPECT_TRUE(QCoro::waitFor(sm().serviceIsInstalled(kName)));
    fake().installed = false;
    EXPECT_FALSE(QCoro::waitFor(sm().serviceIsInstalled(kName)));
    EXPECT_TRUE(serviceLog().isEmpty());

    // Both outputs carry text here, so the expected line shows that the log takes standard error
    // rather than standard output.
    fake().queryAnswer = FakeServiceControl::answer(false, "[SC] OpenSCManager FAILED 5:\r\n", "Acceso denegado.", 5);
    EXPECT_FALSE(QCoro::waitFor(sm().serviceIsInstalled(kName)));
    EXPECT_EQ(serviceLog(), QStringList{"ERROR Error verificando servicio " + kName + ": Acceso denegado."});
}

// For a service that is not installed getStatus gives no value, not the word NOT_FOUND that the
// parser uses.
TEST_F(ServiceManagementTest, StatusInBothLanguages) {
    const char *states[] = {"RUNNING", "STOPPED", "START_PENDING", "STOP_PENDING"};
    for (auto language : {FakeServiceControl::Language::english, FakeServiceControl::Language::spanish}) {
        fake().language = language;
        fake().installed = true;
        for (const char *state : states) {
            fake().state = QString::fromLatin1(state);
            EXPECT_EQ(QCoro::waitFor(sm().getStatus(kName)), QString::fromLatin1(state)) << state;
        }
        fake().installed = false;
        EXPECT_EQ(QCoro::waitFor(sm().getStatus(kName)), std::nullopt);
    }
    // An output in a language the parse does not know gives no state.
    fake().queryAnswer = FakeServiceControl::answer(true, QString::fromUtf8("NOM_SERVICE: X\r\nÉTAT : 4 EN_COURS\r\n"));
    // The 4 alone is not enough: neither the label nor the word is known, so the number is not
    // taken as RUNNING.
    EXPECT_EQ(QCoro::waitFor(sm().getStatus(kName)), std::nullopt);
}

// The three calls are a query, the elevated create and a second query. The simulated create sets
// installed, which is what lets the last query confirm the result.
TEST_F(ServiceManagementTest, InstallCreatesAndChecks) {
    const ServiceOperationResult r = QCoro::waitFor(sm().installService(kName, kExe, true));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.msg, "Servicio creado.");
    ASSERT_EQ(fake().calls.size(), 3u);
    EXPECT_EQ(fake().calls[0].arguments, (QStringList{"query", kName}));
    EXPECT_EQ(fake().calls[1].program, "powershell");
    EXPECT_EQ(fake().calls[1].arguments, ServiceManagement::elevatedArguments(ServiceManagement::createArguments(
                                             kName, kExe, true, "Sincronizador Corvane ERP")));
    EXPECT_EQ(fake().calls[2].arguments, (QStringList{"query", kName}));
    EXPECT_TRUE(serviceLog().isEmpty());
}

// Being already in the wanted condition counts as success. Each operation stops after its first
// query, hence two calls in all and no elevated verb.
TEST_F(ServiceManagementTest, InstallOrRemoveWithNothingToDoRunsNothing) {
    fake().installed = true;
    const ServiceOperationResult install = QCoro::waitFor(sm().installService(kName, kExe, true));
    EXPECT_TRUE(install.ok);
    EXPECT_EQ(install.msg, "El servicio ya está instalado.");
    fake().installed = false;
    const ServiceOperationResult remove = QCoro::waitFor(sm().uninstallService(kName));
    EXPECT_TRUE(remove.ok);
    EXPECT_EQ(remove.msg, "El servicio no está instalado.");
    EXPECT_TRUE(fake().elevatedVerbs().isEmpty());
    EXPECT_EQ(fake().calls.size(), 2u);
}

// The message is the trimmed error output if there is any, otherwise the trimmed standard output,
// otherwise a fixed text.
TEST_F(ServiceManagementTest, InstallFailures) {
    struct Case {
        // Without a value PowerShell reports success but changes nothing.
        std::optional<ServiceCommandResult> elevated;
        QString msg;
    };
    const Case cases[] = {
        // The user refused the administrator prompt.
        {FakeServiceControl::answer(false, "", "Start-Process : Esta operación fue cancelada por el usuario.\r\n"),
         "Start-Process : Esta operación fue cancelada por el usuario."},
        {FakeServiceControl::answer(false, " salida estándar \r\n", ""), "salida estándar"},
        {FakeServiceControl::answer(false, "", "", 3), "Fallo al crear servicio."},
        // PowerShell says it ran, but the service does not exist afterwards.
        {std::nullopt, "El servicio no quedó instalado."},
    };
    for (const Case &c : cases) {
        // Cleared for each case because one log line per failed install is expected below.
        AppLogger::instance().clearHistory();
        FakeServiceControl &f = fake();
        f.installed = false;
        f.elevatedAnswer = c.elevated;
        // Needed just for the row without a preset answer; with one, the fake returns before it
        // would apply the change.
        f.changesHaveNoEffect = !c.elevated;
        const ServiceOperationResult r = QCoro::waitFor(sm().installService(kName, kExe, true));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.msg, c.msg);
        // The fixed text is for the caller alone. When the tool printed nothing, the log line ends
        // right after its colon and blank.
        const QString logged = c.msg == "Fallo al crear servicio." ? QString() : c.msg;
        EXPECT_EQ(serviceLog(), QStringList{"ERROR Fallo al crear servicio " + kName + ": " + logged});
    }
}

// A pending state is accepted as success, so the operation does not wait for the service to finish
// starting or stopping. Unlike install, there is no query beforehand: the four calls are start,
// query, stop, query.
TEST_F(ServiceManagementTest, StartAndStopAreCheckedByAQuery) {
    for (auto language : {FakeServiceControl::Language::english, FakeServiceControl::Language::spanish}) {
        for (bool pending : {false, true}) {
            fake().language = language;
            fake().pendingStates = pending;
            fake().installed = true;
            // The previous round may have left STOP_PENDING, so the state and the call list are
            // reset before counting again.
            fake().state = "STOPPED";
            fake().calls.clear();
            const ServiceOperationResult started = QCoro::waitFor(sm().startService(kName));
            EXPECT_TRUE(started.ok);
            EXPECT_TRUE(started.msg.isEmpty());
            const ServiceOperationResult stopped = QCoro::waitFor(sm().stopService(kName));
            EXPECT_TRUE(stopped.ok);
            EXPECT_TRUE(stopped.msg.isEmpty());
            EXPECT_EQ(fake().elevatedVerbs(), (QStringList{"start", "stop"}));
            EXPECT_EQ(fake().calls.size(), 4u);
        }
    }
    EXPECT_TRUE(serviceLog().isEmpty());
}

// Start and stop choose their message in the same order as install: error output, standard output,
// fixed text. Output made of blanks counts as empty, as the row with "  " shows.
TEST_F(ServiceManagementTest, StartAndStopFailures) {
    struct Case {
        bool start;
        std::optional<ServiceCommandResult> elevated;
        // Since no row lets the change take effect, this is also the state that the check reads
        // back and puts in the message. PAUSED does not pass as started.
        QString stateBefore;
        QString msg;
    };
    const Case cases[] = {
        {true, FakeServiceControl::answer(false, "", "Operación cancelada por el usuario."), "STOPPED",
         "Operación cancelada por el usuario."},
        {false, FakeServiceControl::answer(false, "salida", ""), "RUNNING", "salida"},
        // A failure without any text still fails, with a message of its own.
        {true, FakeServiceControl::answer(false, "", "", 1), "STOPPED", "No se pudo iniciar el servicio."},
        {false, FakeServiceControl::answer(false, "  ", "", 1), "RUNNING", "No se pudo detener el servicio."},
        // PowerShell succeeded but the service did not move.
        {true, std::nullopt, "STOPPED", "El servicio no se inició (estado: STOPPED)."},
        {true, std::nullopt, "PAUSED", "El servicio no se inició (estado: PAUSED)."},
        {false, std::nullopt, "RUNNING", "El servicio no se detuvo (estado: RUNNING)."},
    };
    for (const Case &c : cases) {
        fake().installed = true;
        fake().state = c.stateBefore;
        fake().elevatedAnswer = c.elevated;
        fake().changesHaveNoEffect = !c.elevated;
        const ServiceOperationResult r = QCoro::waitFor(c.start ? sm().startService(kName) : sm().stopService(kName));
        EXPECT_FALSE(r.ok) << c.msg.toStdString();
        EXPECT_EQ(r.msg, c.msg);
    }
    // A service that vanished between the change and the check.
    fake().elevatedAnswer = FakeServiceControl::answer(true, "");
    // The preset success skips the simulated change, so the service is missing when the check
    // runs. getStatus then has no value, and the message says "desconocido".
    fake().installed = false;
    const ServiceOperationResult r = QCoro::waitFor(sm().startService(kName));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.msg, "El servicio no se inició (estado: desconocido).");
}

// Goes through a removal that works, one that PowerShell refuses and one that has no effect, all
// with the same fake, so the fields are set again before each step.
TEST_F(ServiceManagementTest, UninstallDeletesAndChecks) {
    fake().installed = true;
    const ServiceOperationResult r = QCoro::waitFor(sm().uninstallService(kName));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.msg, "Servicio eliminado.");
    EXPECT_EQ(fake().elevatedVerbs(), QStringList{"delete"});
    EXPECT_FALSE(fake().installed);

    // The first removal cleared this flag. Without setting it again, the next removal would find
    // nothing to do and report success.
    fake().installed = true;
    fake().elevatedAnswer = FakeServiceControl::answer(false, "", "Cancelado por el usuario.");
    const ServiceOperationResult refused = QCoro::waitFor(sm().uninstallService(kName));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.msg, "Cancelado por el usuario.");

    // A preset answer is used before changesHaveNoEffect is looked at, so it has to go for the new
    // flag to matter.
    fake().elevatedAnswer.reset();
    fake().changesHaveNoEffect = true;
    // Keeps lines from the earlier removals out of the comparison below.
    AppLogger::instance().clearHistory();
    const ServiceOperationResult unchanged = QCoro::waitFor(sm().uninstallService(kName));
    EXPECT_FALSE(unchanged.ok);
    EXPECT_EQ(unchanged.msg, "El servicio sigue instalado.");
    EXPECT_EQ(serviceLog(),
              QStringList{"ERROR Fallo al eliminar servicio " + kName + ": El servicio sigue instalado."});
}

// A query that cannot run counts as "not installed", and the operations differ in what they make
// of that.
TEST_F(ServiceManagementTest, MissingToolsNeverCrashAndAlwaysExplain) {
    fake().toolMissing = true;
    EXPECT_FALSE(QCoro::waitFor(sm().serviceIsInstalled(kName)));
    EXPECT_EQ(QCoro::waitFor(sm().getStatus(kName)), std::nullopt);

    // Install goes on past its first query and fails at the elevated step, so the message names
    // powershell and not sc.exe.
    const ServiceOperationResult install = QCoro::waitFor(sm().installService(kName, kExe, true));
    EXPECT_FALSE(install.ok);
    EXPECT_EQ(install.msg, "El programa powershell no está disponible en este sistema o no se pudo iniciar.");
    // Start makes no query first, so its message also comes from the elevated call.
    const ServiceOperationResult start = QCoro::waitFor(sm().startService(kName));
    EXPECT_FALSE(start.ok);
    EXPECT_EQ(start.msg, "El programa powershell no está disponible en este sistema o no se pudo iniciar.");
    // Removal sees no installed service (the query cannot run) and has nothing to do.
    const ServiceOperationResult remove = QCoro::waitFor(sm().uninstallService(kName));
    EXPECT_TRUE(remove.ok);
    EXPECT_EQ(remove.msg, "El servicio no está instalado.");
}

} // namespace
} // namespace corvane
