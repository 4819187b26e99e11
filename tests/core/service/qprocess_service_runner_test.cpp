/*
 * Exercises the real process runner by starting shell scripts that take the place of sc.exe and
 * powershell. The fixture writes the same script under both names into a temporary directory and
 * puts that directory first in PATH. A test steers the scripts with small files written by put and
 * reads back what they received with calls. The first tests drive the runner directly; the later
 * ones go through a default-built ServiceManagement, which reaches the same scripts.
 */
#include "core/service/qprocess_service_runner.h"

#include "core/log/app_logger.h"
#include "core/service/service_management.h"
#include "support/temp_dir.h"

#include <QFile>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Recording stand-ins for "sc.exe" and "powershell", found through PATH. Each writes its
// arguments, NUL-separated, to <name>.calls. The query answers from the file "state"
// (absent: the service does not exist); "<name>.exit", "<name>.out" and "<name>.err"
// override the exit code and the outputs.
const char *kStandIn = R"SH(#!/bin/sh
dir=$(dirname "$0")
me=$(basename "$0")
for a in "$@"; do printf '%s\0' "$a"; done >> "$dir/$me.calls"
if [ -f "$dir/$me.out" ]; then cat "$dir/$me.out"; fi
if [ -f "$dir/$me.err" ]; then cat "$dir/$me.err" >&2; fi
if [ -f "$dir/$me.exit" ]; then exit "$(cat "$dir/$me.exit")"; fi
if [ "$me" = "sc.exe" ] && [ "$1" = "query" ]; then
  if [ -f "$dir/state" ]; then
    printf 'SERVICE_NAME: %s\r\n        STATE              : %s\r\n' "$2" "$(cat "$dir/state")"
    exit 0
  fi
  printf '[SC] EnumQueryServicesStatus:OpenService FAILED 1060:\r\n'
  exit 36
fi
exit 0
)SH";

// PATH belongs to the whole process, so each test changes it in SetUp and puts it back in
// TearDown. The scripts need a system with /bin/sh.
class StandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (const char *name : {"sc.exe", "powershell"}) {
            QFile f(m_dir.file(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kStandIn);
            // Closing flushes the script to disk before anything tries to run it.
            f.close();
            // Without the execute permission the PATH search would not accept the file as a
            // program.
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        m_oldPath = qgetenv("PATH");
        // The new directory comes first so that the scripts win over real tools of the same name.
        // The old entries stay because the script itself needs dirname, basename and cat.
        qputenv("PATH", m_dir.path().toUtf8() + ':' + m_oldPath);
        AppLogger::instance().clearHistory();
    }
    void TearDown() override { qputenv("PATH", m_oldPath); }

    // The file is flushed and closed when f goes out of scope, so the content is in place before
    // the next script starts.
    void put(const QString &name, const QByteArray &content) {
        QFile f(m_dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The script marks no boundary between runs, so all recorded arguments come back as one inner
    // list. Compare them before the same program runs a second time. No file means no call, and
    // gives an empty list.
    QList<QStringList> calls(const QString &program) {
        QFile f(m_dir.file(program + ".calls"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Each argument ends with a NUL, so "a\0b\0" splits into "a", "b" and an empty tail, which
        // is dropped below.
        QStringList all = QString::fromUtf8(f.readAll()).split(QChar(u'\0'));
        all.removeLast();
        return {all};
    }

    test::TempDir m_dir;
    QByteArray m_oldPath;
};

// The blanks, quotes, dollar sign and backticks would change if the arguments were joined and
// parsed again by a shell. The trailing blank of "binPath= " has to survive as well.
TEST_F(StandInTest, ArgumentsArriveAsAListUntouched) {
    const QStringList args{"create",
                           "Svc",
                           "binPath= ",
                           "\"C:\\Archivos de programa\\x.exe\"",
                           "start= auto",
                           "displayName=",
                           "\"A'B ñ; rm -rf $HOME `x`\""};
    QProcessServiceRunner runner;
    const ServiceCommandResult r = QCoro::waitFor(runner.run("sc.exe", args));
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(calls("sc.exe"), QList<QStringList>{args});
}

// A non-zero exit clears ok but leaves started set, which separates a tool that failed from one
// that never ran.
TEST_F(StandInTest, ExitCodeAndBothOutputsAreKept) {
    put("powershell.exit", "1");
    put("powershell.err", "Start-Process : La operación fue cancelada por el usuario.\n");
    put("powershell.out", "salida\n");
    QProcessServiceRunner runner;
    const ServiceCommandResult r = QCoro::waitFor(runner.run("powershell", {"-NoProfile"}));
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.stdErr, "Start-Process : La operación fue cancelada por el usuario.\n");
    EXPECT_EQ(r.stdOut, "salida\n");
}

TEST_F(StandInTest, MissingProgramIsReportedInSpanish) {
    QProcessServiceRunner runner;
    const ServiceCommandResult r = QCoro::waitFor(runner.run("programa-que-no-existe.exe", {"query"}));
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stdOut.isEmpty());
    EXPECT_EQ(r.stdErr,
              "El programa programa-que-no-existe.exe no está disponible en este sistema o no se pudo iniciar.");
}

// The byte C9 followed by N is not valid UTF-8, so decoding as UTF-8 alone would lose the accented
// letter and the word with it.
TEST_F(StandInTest, OutputInTheConsoleCodePageIsReadToo) {
    // "ESTADO : 3 DETENIÉNDOSE" in a single-byte code page, not UTF-8.
    put("state", QByteArray("3  DETENI\xC9NDOSE"));
    ServiceManagement sm;
    EXPECT_EQ(QCoro::waitFor(sm.getStatus("Svc")), QStringLiteral("STOP_PENDING"));
}

// The powershell script exits with 0 but never writes the "state" file, so the check after the
// change still finds no service.
TEST_F(StandInTest, ElevatedChangeThatLeavesTheServiceUnchangedFails) {
    ServiceManagement sm;
    const ServiceOperationResult r =
        QCoro::waitFor(sm.installService("Svc", "C:\\Corvane\\CorvaneServices\\corvane_services_erp.exe", true));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.msg, "El servicio no quedó instalado.");
    EXPECT_EQ(calls("powershell"),
              (QList<QStringList>{{"-NoProfile", "-Command", "Start-Process", "sc.exe", "-ArgumentList",
                                   "'create Svc binPath=  \"C:\\Corvane\\CorvaneServices\\corvane_services_erp.exe\" "
                                   "start= auto displayName= \"SINCRONIZADOR CORVANE ERP\"'",
                                   "-Verb", "RunAs", "-WindowStyle", "Hidden", "-Wait"}}));

    // From here on the query reports a running service, and stopping it does not alter the file;
    // the message therefore carries the state that was read back.
    put("state", "4  RUNNING");
    const ServiceOperationResult stop = QCoro::waitFor(sm.stopService("Svc"));
    EXPECT_FALSE(stop.ok);
    EXPECT_EQ(stop.msg, "El servicio no se detuvo (estado: RUNNING).");
}

// The message is PowerShell's error text without its line ending, not a report of the STOPPED
// state.
TEST_F(StandInTest, PowerShellThatExitsNonZeroGivesItsErrorOutput) {
    put("state", "1  STOPPED");
    put("powershell.exit", "1");
    put("powershell.err", "Start-Process : Esta operación fue cancelada por el usuario.\r\n");
    ServiceManagement sm;
    const ServiceOperationResult r = QCoro::waitFor(sm.startService("Svc"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.msg, "Start-Process : Esta operación fue cancelada por el usuario.");
}

} // namespace
} // namespace corvane
