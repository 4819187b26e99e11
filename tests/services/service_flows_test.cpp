/*
 * Drives the install, remove, query and stop flows of SincronizadorCorvane against a fake that
 * plays both sc.exe and PowerShell, so no real service is touched. Each test sets the state of the
 * fake, waits for a coroutine of the controller to finish, then checks the answer, the state left
 * in the fake, the elevated commands it recorded and the log. Fake and controller share one
 * object, so a change made by the test is seen by the next query. Settings of the fake stay until
 * changed, which is why the table loops reset them for each case.
 */
#include "services/sincronizador_corvane.h"

#include "service_test_support.h"

#include "core/service/fake_service_control.h"

#include <QDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

using test::FakeServiceControl;
using test::logLines;

// Log title of the flows; failures of the tool calls themselves are logged under ServiceManagement
// instead.
const QString kFlows = QStringLiteral("SincronizarServicio");
// Has no line break at its end, unlike the answer of the fake, so the expected messages also show
// that the controller trims the error text.
const QString kRefusal = QStringLiteral("Start-Process : Esta operación fue cancelada por el usuario.");

FakeServiceControl::Language languageOf(bool spanish) {
    return spanish ? FakeServiceControl::Language::spanish : FakeServiceControl::Language::english;
}

// Builds a new fake and controller for each test, so installed state and recorded calls do not
// carry over between tests.
class ServiceFlowsTest : public test::ServiceTestBase {
protected:
    void SetUp() override {
        ServiceTestBase::SetUp();
        m_fake = std::make_shared<FakeServiceControl>();
        // The controller gets a shared pointer to the same fake the test keeps, so both work on
        // one state.
        m_controller = std::make_unique<SincronizadorCorvane>(m_fake);
    }

    FakeServiceControl &fake() { return *m_fake; }
    SincronizadorCorvane &controller() { return *m_controller; }
    // Makes elevated commands fail with this error text until elevatedAnswer is reset. The service
    // in the fake stays as it was.
    void refuseElevation() { fake().elevatedAnswer = FakeServiceControl::answer(false, {}, kRefusal + "\r\n", 1); }

    std::shared_ptr<FakeServiceControl> m_fake;
    std::unique_ptr<SincronizadorCorvane> m_controller;
};

// These values end up in the commands: serviceName is what sc.exe is asked about, while
// sincronizadorName appears in upper case as the display name of the create command.
TEST_F(ServiceFlowsTest, ServiceValues) {
    const ServiceDefinition &d = controller().definition();
    EXPECT_EQ(d.serviceName, "SincronizadorCorvaneERP");
    EXPECT_EQ(d.sincronizadorName, "Sincronizador Corvane ERP");
    EXPECT_TRUE(d.autoStart);
    EXPECT_EQ(d.executablePath,
              QDir::toNativeSeparators(m_base.path() + QStringLiteral("/CorvaneServices/corvane_services_erp.exe")));
}

// Runs each state with Spanish and English tool output, because the answer must not depend on the
// language of the system. START_PENDING and PAUSED count as active although the service is not
// running, so the rule is a list of inactive states and not a test for RUNNING.
TEST_F(ServiceFlowsTest, ActiveUnlessMissingStoppedOrStopping) {
    struct Case {
        bool installed;
        const char *state;
        bool active;
    };
    const Case cases[] = {
        {false, "STOPPED", false},     {true, "STOPPED", false}, {true, "STOP_PENDING", false}, {true, "RUNNING", true},
        {true, "START_PENDING", true}, {true, "PAUSED", true}, // any other state word counts as active
    };
    for (bool spanish : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.state) + (spanish ? " (es)" : " (en)") + (c.installed ? "" : " missing"));
            fake().language = languageOf(spanish);
            fake().installed = c.installed;
            fake().state = QString::fromLatin1(c.state);
            // Being installed and being active are asked separately: a stopped service is
            // installed but not active.
            EXPECT_EQ(QCoro::waitFor(controller().serviceIsInstalled()), c.installed);
            EXPECT_EQ(QCoro::waitFor(controller().isActiveService()), c.active);
        }
    }
    // A query that answers in no language the program reads: installed, but no known state.
    fake().installed = true;
    // The fixed answer replaces the one the fake would build from its state. With no state word
    // recognised the result is inactive, the opposite of a known word outside the inactive list.
    fake().queryAnswer = FakeServiceControl::answer(true, QStringLiteral("État : 4 EN_COURS"));
    EXPECT_FALSE(QCoro::waitFor(controller().isActiveService()));
    // None of the queries above may ask for elevation, which would show the user a prompt just for
    // reading a state.
    EXPECT_TRUE(fake().elevatedVerbs().isEmpty());
}

// An empty text means success for both calls. Each one checks the installed state first, so
// repeating it runs no elevated command and the list of verbs stays the same.
TEST_F(ServiceFlowsTest, InstallAndRemove) {
    EXPECT_EQ(QCoro::waitFor(controller().instalarServicio()), QString());
    EXPECT_TRUE(fake().installed);
    ASSERT_EQ(fake().elevatedVerbs(), QStringList{"create"});
    QString line;
    for (const FakeServiceControl::Call &call : fake().calls) {
        // Argument 5 of the PowerShell call is the one after -ArgumentList, the command line meant
        // for sc.exe. If there were fewer arguments, value would give an empty string and the
        // comparison below would fail without a crash.
        if (call.program == QLatin1String("powershell"))
            line = call.arguments.value(5);
    }
    // The single quotes make the whole line one PowerShell string, so the double quotes around the
    // path and display name stay inside it. sc.exe needs the blank between an option such as
    // start= and its value.
    EXPECT_EQ(line, QStringLiteral("'create SincronizadorCorvaneERP binPath=  \"%1\" start= auto displayName= "
                                   "\"SINCRONIZADOR CORVANE ERP\"'")
                        .arg(SincronizadorCorvane::executablePath()));

    // Already there: success, nothing run.
    EXPECT_EQ(QCoro::waitFor(controller().instalarServicio()), QString());
    EXPECT_EQ(fake().elevatedVerbs(), QStringList{"create"});

    EXPECT_EQ(QCoro::waitFor(controller().desinstalarServicio()), QString());
    EXPECT_FALSE(fake().installed);
    EXPECT_EQ(fake().elevatedVerbs(), (QStringList{"create", "delete"}));

    // Already gone: success, nothing run.
    EXPECT_EQ(QCoro::waitFor(controller().desinstalarServicio()), QString());
    EXPECT_EQ(fake().elevatedVerbs(), (QStringList{"create", "delete"}));
    // Install and remove, called directly, leave no line under this title; the stop flow below
    // does.
    EXPECT_TRUE(logLines(kFlows).isEmpty());
}

// Runs install and then remove in each case. Only the call that has work to do can fail: with the
// service missing a refusal hits install and remove has nothing to do, and with the service
// present it is the other way round.
TEST_F(ServiceFlowsTest, InstallAndRemoveFailuresGiveTheMessage) {
    struct Case {
        const char *name;
        bool installed;
        bool refuse;
        bool toolMissing;
        QString install; // expected answer of instalarServicio
        QString remove;  // expected answer of desinstalarServicio
    };
    const Case cases[] = {
        {"elevation refused", false, true, false, kRefusal, QString()},
        {"elevation refused, installed", true, true, false, QString(), kRefusal},
        // Neither program exists: the query says "not installed", the elevated create cannot start.
        {"tools missing", false, false, true,
         QStringLiteral("El programa powershell no está disponible en este sistema o no se pudo iniciar."), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake().calls.clear();
        fake().installed = c.installed;
        fake().toolMissing = c.toolMissing;
        // Drops the refusal of an earlier case; without this the tools-missing case would start
        // with it still set.
        fake().elevatedAnswer.reset();
        if (c.refuse)
            refuseElevation();
        EXPECT_EQ(QCoro::waitFor(controller().instalarServicio()), c.install);
        EXPECT_EQ(QCoro::waitFor(controller().desinstalarServicio()), c.remove);
        // After a failure the service must be as it was before, neither half installed nor gone.
        EXPECT_EQ(fake().installed, c.installed);
    }
    // PowerShell says yes but the service does not appear (or does not go).
    fake().elevatedAnswer.reset();
    fake().toolMissing = false;
    // The elevated command now reports success but changes nothing. The errors below can only come
    // from asking for the installed state again afterwards, so the exit code alone is not taken as
    // proof.
    fake().changesHaveNoEffect = true;
    fake().installed = false;
    EXPECT_EQ(QCoro::waitFor(controller().instalarServicio()), QStringLiteral("El servicio no quedó instalado."));
    fake().installed = true;
    EXPECT_EQ(QCoro::waitFor(controller().desinstalarServicio()), QStringLiteral("El servicio sigue instalado."));
}

// Covers each way a stop can end. status tells whether the service is down or going down; error is
// the text for the user and can be filled even when status is true, as with a service that was
// already stopped.
TEST_F(ServiceFlowsTest, Stop) {
    const QString kDone = QStringLiteral("INFO Servicio SincronizadorCorvaneERP detenido correctamente.");
    struct Case {
        const char *name;
        bool installed;
        const char *state;
        bool refuse;
        bool noEffect;
        ServiceActionResult result;
        QStringList log;
        // Elevated commands expected; an empty list means the flow ended without asking for
        // elevation.
        QStringList verbs;
        QString finalState;
    };
    // STOP_PENDING is treated as done and stays as it is, while START_PENDING is stopped like
    // RUNNING. In the failed cases the answer leaves out the service name and the log line
    // includes it. The last row has a stop that succeeds on paper, and the state found afterwards,
    // RUNNING, becomes part of the message.
    const Case cases[] = {
        {"not installed",
         false,
         "STOPPED",
         false,
         false,
         {QStringLiteral("El servicio no está instalado."), false},
         {QStringLiteral("WARNING El servicio SincronizadorCorvaneERP no está instalado.")},
         {},
         "STOPPED"},
        {"stopped", true, "STOPPED", false, false, {QStringLiteral("Servicio ya detenido."), true}, {}, {}, "STOPPED"},
        {"stopping",
         true,
         "STOP_PENDING",
         false,
         false,
         {QStringLiteral("Servicio ya detenido."), true},
         {},
         {},
         "STOP_PENDING"},
        {"running", true, "RUNNING", false, false, {QString(), true}, {kDone}, {"stop"}, "STOPPED"},
        {"starting", true, "START_PENDING", false, false, {QString(), true}, {kDone}, {"stop"}, "STOPPED"},
        {"elevation refused",
         true,
         "RUNNING",
         true,
         false,
         {QStringLiteral("Fallo al detener servicio: ") + kRefusal, false},
         {QStringLiteral("ERROR Fallo al detener servicio SincronizadorCorvaneERP: ") + kRefusal},
         {"stop"},
         "RUNNING"},
        {"stop without effect",
         true,
         "RUNNING",
         false,
         true,
         {QStringLiteral("Fallo al detener servicio: El servicio no se detuvo (estado: RUNNING)."), false},
         {QStringLiteral("ERROR Fallo al detener servicio SincronizadorCorvaneERP: El servicio no se detuvo (estado: "
                         "RUNNING).")},
         {"stop"},
         "RUNNING"},
    };
    for (bool spanish : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (spanish ? " (es)" : " (en)"));
            // The log is compared as a whole list, so lines of the case before must be gone.
            AppLogger::instance().clearHistory();
            fake().calls.clear();
            fake().language = languageOf(spanish);
            fake().installed = c.installed;
            fake().state = QString::fromLatin1(c.state);
            fake().changesHaveNoEffect = c.noEffect;
            fake().elevatedAnswer.reset();
            if (c.refuse)
                refuseElevation();

            const ServiceActionResult r = QCoro::waitFor(controller().detenerServicio());
            EXPECT_EQ(r.error, c.result.error);
            EXPECT_EQ(r.status, c.result.status);
            EXPECT_EQ(logLines(kFlows), c.log);
            EXPECT_EQ(fake().elevatedVerbs(), c.verbs);
            EXPECT_EQ(fake().state, c.finalState);

            // The wrapper: none on success, else the same error.
            fake().calls.clear();
            // The first stop may have moved the fake to STOPPED. Without setting the state back,
            // the wrapper would take the already-stopped path and the running cases would no
            // longer test a real stop.
            fake().state = QString::fromLatin1(c.state);
            const std::optional<QString> shown = QCoro::waitFor(controller().detenerServicioWrapper());
            // The choice goes by status and not by whether there is text: the already-stopped
            // message is dropped, because nothing needs to be shown.
            EXPECT_EQ(shown, c.result.status ? std::nullopt : std::optional<QString>(c.result.error));
        }
    }
}

// A query that cannot start is answered as not installed, so the user gets the plain message and
// the real cause goes to the log only.
TEST_F(ServiceFlowsTest, StopWithoutTheToolSaysNotInstalled) {
    fake().toolMissing = true;
    const ServiceActionResult r = QCoro::waitFor(controller().detenerServicio());
    EXPECT_EQ(r.error, QStringLiteral("El servicio no está instalado."));
    EXPECT_FALSE(r.status);
    // One failure gives two lines: the first for the command that did not run, the second for the
    // service check that relied on it.
    EXPECT_EQ(logLines(QStringLiteral("ServiceManagement")),
              (QStringList{QStringLiteral("ERROR Error ejecutando sc.exe query SincronizadorCorvaneERP: El programa "
                                          "sc.exe no está disponible en este sistema o no se pudo iniciar."),
                           QStringLiteral("ERROR Error verificando servicio SincronizadorCorvaneERP: El programa "
                                          "sc.exe no está disponible en este sistema o no se pudo iniciar.")}));
}

} // namespace
} // namespace corvane
