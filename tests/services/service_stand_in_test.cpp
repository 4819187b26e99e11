#include "services/sincronizador_corvane.h"

#include "firebird_start_fixture.h"
#include "tool_stand_ins.h"

#include "core/service/service_config_file.h"

#include <QFileInfo>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::logLines;
using test::logMentions;
using test::ToolStandIns;

const QString kName = QStringLiteral("SincronizadorCorvaneERP");
const QString kRefusal = QStringLiteral("Start-Process : Esta operación fue cancelada por el usuario.");
const QString kNoPowerShell =
    QStringLiteral("El programa powershell no está disponible en este sistema o no se pudo iniciar.");

// Full argument list for an elevated sc.exe call; toolLine must bring its own single quotes. RunAs
// asks for elevation, and -Wait holds PowerShell until sc.exe has ended, so a query made
// afterwards sees the result.
QStringList elevated(const QString &toolLine) {
    return {QStringLiteral("-NoProfile"), QStringLiteral("-Command"),      QStringLiteral("Start-Process"),
            QStringLiteral("sc.exe"),     QStringLiteral("-ArgumentList"), toolLine,
            QStringLiteral("-Verb"),      QStringLiteral("RunAs"),         QStringLiteral("-WindowStyle"),
            QStringLiteral("Hidden"),     QStringLiteral("-Wait")};
}

// A PATH that holds neither "sc.exe" nor "powershell".
class EmptyPath {
public:
    // Saves the old value in the initialiser, before the body replaces it. PATH belongs to the
    // whole process, so the object must live as long as the tools are to stay hidden.
    EmptyPath()
        : m_old(qgetenv("PATH")) {
        qputenv("PATH", m_dir.path().toLocal8Bit());
    }
    // Runs before the members are destroyed, so PATH no longer names the directory when that is
    // removed.
    ~EmptyPath() { qputenv("PATH", m_old); }

private:
    test::TempDir m_dir;
    QByteArray m_old;
};

class StandInStartTest : public test::FirebirdStartTest {};

// Goes through a whole life: start with nothing installed, stop, then remove. One start call
// creates the service, writes the config file and starts it.
TEST_F(StandInStartTest, StartStopAndRemoveThroughTheTools) {
    // The row belongs to company 7 and branch 3, the defaults of addSetting and the ids the
    // fixture signs in with.
    ASSERT_TRUE(addSetting(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("S")));
    ToolStandIns tools;
    ASSERT_TRUE(tools.isValid());
    SincronizadorCorvane controller;
    controller.setFirebirdTimeLimits(shortLimits());

    EXPECT_EQ(QCoro::waitFor(controller.iniciarServicoWrapper()), std::nullopt);
    EXPECT_EQ(tools.state(), QByteArray("4  RUNNING"));
    EXPECT_TRUE(QFileInfo::exists(ServiceConfigFile::path()));
    const QString create =
        QStringLiteral("'create %1 binPath=  \"%2\" start= auto displayName= \"SINCRONIZADOR CORVANE "
                       "ERP\"'")
            .arg(kName, SincronizadorCorvane::executablePath());
    // The exact list fixes the order, create before start, and shows that nothing else ran
    // elevated.
    EXPECT_EQ(tools.calls(QStringLiteral("powershell")),
              (QList<QStringList>{elevated(create), elevated(QStringLiteral("'start %1'").arg(kName))}));
    const QList<QStringList> queries = tools.calls(QStringLiteral("sc.exe"));
    EXPECT_FALSE(queries.isEmpty());
    // Direct calls to sc.exe may only read; changes go through PowerShell.
    for (const QStringList &q : queries)
        EXPECT_EQ(q, (QStringList{QStringLiteral("query"), kName}));
    EXPECT_TRUE(QCoro::waitFor(controller.isActiveService()));

    // Start again from an empty record, so the list below holds just stop and delete.
    tools.clearCalls();
    EXPECT_EQ(QCoro::waitFor(controller.detenerServicioWrapper()), std::nullopt);
    EXPECT_EQ(tools.state(), QByteArray("1  STOPPED"));
    EXPECT_EQ(QCoro::waitFor(controller.desinstalarServicio()), QString());
    EXPECT_FALSE(tools.installed());
    EXPECT_EQ(tools.calls(QStringLiteral("powershell")),
              (QList<QStringList>{elevated(QStringLiteral("'stop %1'").arg(kName)),
                                  elevated(QStringLiteral("'delete %1'").arg(kName))}));
    EXPECT_FALSE(QCoro::waitFor(controller.isActiveService()));
    // The log was not cleared, so this covers the whole run: start and stop leave a line each, the
    // install and the removal none.
    EXPECT_EQ(logLines(QStringLiteral("SincronizarServicio")),
              (QStringList{QStringLiteral("INFO Servicio SincronizadorCorvaneERP iniciado correctamente."),
                           QStringLiteral("INFO Servicio SincronizadorCorvaneERP detenido correctamente.")}));
    EXPECT_FALSE(logMentions(password()));
}

// The start fails at its install step. The user sees the bare reason, while the log line adds
// which step and service it was.
TEST_F(StandInStartTest, StartWithoutPowerShellSaysSo) {
    ASSERT_TRUE(addSetting(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("S")));
    const EmptyPath path;
    SincronizadorCorvane controller;
    controller.setFirebirdTimeLimits(shortLimits());
    EXPECT_EQ(QCoro::waitFor(controller.iniciarServicoWrapper()), std::optional<QString>(kNoPowerShell));
    EXPECT_EQ(
        logLines(QStringLiteral("SincronizarServicio")),
        QStringList{QStringLiteral("ERROR Fallo al instalar servicio SincronizadorCorvaneERP: ") + kNoPowerShell});
}

class StandInTest : public test::ServiceTestBase {};

TEST_F(StandInTest, RefusedElevationOnStopIsShown) {
    ToolStandIns tools;
    tools.put(QStringLiteral("state"), "4  RUNNING");
    tools.put(QStringLiteral("powershell.exit"), "1");
    tools.put(QStringLiteral("powershell.err"), kRefusal.toUtf8() + "\r\n");
    SincronizadorCorvane controller;
    EXPECT_EQ(QCoro::waitFor(controller.detenerServicioWrapper()),
              std::optional<QString>(QStringLiteral("Fallo al detener servicio: ") + kRefusal));
    EXPECT_EQ(tools.state(), QByteArray("4  RUNNING"));
    // Removal hands back the refusal as it is, without the prefix that the stop adds.
    EXPECT_EQ(QCoro::waitFor(controller.desinstalarServicio()), kRefusal);
    EXPECT_TRUE(tools.installed());
}

// With neither tool found, the query reads as not installed. So install goes on and fails at
// PowerShell, stop reports a missing service, and removal succeeds because there is nothing to
// remove.
TEST_F(StandInTest, MissingToolsNeverCrash) {
    const EmptyPath path;
    SincronizadorCorvane controller;
    EXPECT_FALSE(QCoro::waitFor(controller.serviceIsInstalled()));
    EXPECT_FALSE(QCoro::waitFor(controller.isActiveService()));
    EXPECT_EQ(QCoro::waitFor(controller.instalarServicio()), kNoPowerShell);
    EXPECT_EQ(QCoro::waitFor(controller.detenerServicioWrapper()),
              std::optional<QString>(QStringLiteral("El servicio no está instalado.")));
    EXPECT_EQ(QCoro::waitFor(controller.desinstalarServicio()), QString());
    // Several calls above log the same failure, so the test looks for the line and does not
    // compare the whole list.
    EXPECT_TRUE(logLines(QStringLiteral("ServiceManagement"))
                    .contains(QStringLiteral("ERROR Error ejecutando sc.exe query SincronizadorCorvaneERP: El programa "
                                             "sc.exe no está disponible en este sistema o no se pudo iniciar.")));
}

} // namespace
} // namespace corvane
