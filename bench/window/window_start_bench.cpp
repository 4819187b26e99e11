// Start-up and input latency of the program as a real process, under an Xvfb of its own:
// - process start to the login window mapped, on a fresh profile and with a local database of
//   100,000 articles (aim: below 0.5 s in an optimised build);
// - how soon a click is answered while a Firebird attach is pending (aim: well below 1 s).
#include "program_under_test.h"
#include "window_map_watch.h"

#include "core/paths/app_paths.h"
#include "store/sqlite/corvane_erp_bd.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

// The display server starts at the first call and is then shared by both benchmarks until the
// process exits.
XDisplay &display() {
    static XDisplay server;
    return server;
}

// A local database of `count` articles in the profile's program folder.
void fillArticles(const QString &baseDir, int count) {
    AppPaths::setBaseDirForTests(baseDir);
    {
        CorvaneErpBd db;
        // The recursion yields 0 to count - 1: for 100000 the limit is 99999, which gives 100,000
        // rows. A count of 0 would still insert row 0, so the caller skips the call for an empty
        // database.
        QCoro::waitFor(db.customStatement(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO articulos_table (empresa_api_id, sucursal_api_id, clave, sku, nombre, es_paquete, "
                "clave_categoria, clave_etiqueta, actualizado, eliminado, fecha_actualizacion, sync_parcial) "
                "SELECT 1, 17, 'ART-' || i, 'SKU-' || i, 'Artículo de prueba ' || i, 0, 'CAT', '[]', 0, 0, 0, 'N' "
                "FROM n;")
                .arg(count - 1)));
        // The close is awaited and the object destroyed before the base folder override is reset
        // below.
        QCoro::waitFor(db.close());
    }
    AppPaths::setBaseDirForTests({});
}

// One start to the window on screen (the display server's map event); the program is ended
// afterwards.
double startToWindow(ProgramUnderTest &program) {
    // The watch must exist before the process starts, or the map event could come before anyone
    // listens for it. The clock starts after it, so connecting to the display is not counted.
    WindowMapWatch watch(display().name());
    if (!watch.isWatching())
        return -1;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProcess> process = program.start();
    const bool found = watch.waitForMapped(QByteArrayLiteral("Corvane Local"), 60000);
    // Read before the program is ended, so the shutdown is not part of the figure.
    const double seconds = clock.nsecsElapsed() / 1e9;
    process->terminate();
    // Gives the program 10 s for an orderly end before killing it. This also runs when the window
    // never came, so a failed start is ended too.
    if (!process->waitForFinished(10000)) {
        process->kill();
        process->waitForFinished(5000);
    }
    return found ? seconds : -1;
}

void BM_StartToLoginWindow(benchmark::State &state) {
    if (display().name().isEmpty()) {
        state.SkipWithError(qPrintable(display().failure()));
        return;
    }
    const int articles = int(state.range(0));
    for (auto _ : state) {
        // The reported time is the one passed to SetIterationTime. The pause keeps the making of
        // the profile and the filling of the database out of the benchmark's own timers as well.
        state.PauseTiming();
        ProgramUnderTest program(display().name()); // fresh profile each time
        if (articles > 0)
            fillArticles(program.profile() + QStringLiteral("/base"), articles);
        state.ResumeTiming();
        const double seconds = startToWindow(program);
        // A negative value stands for a failed start, whether the watch had no connection or the
        // window did not appear within 60 s; the run then stops instead of recording it.
        if (seconds < 0) {
            state.SkipWithError("la ventana no apareció");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["articles"] = articles;
}
// Runs once with no articles and once with 100,000. The iteration count is fixed, so the library
// does not choose one itself.
BENCHMARK(BM_StartToLoginWindow)->Arg(0)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Points the program at a local server that accepts connections and stays silent, waits until the
// program has connected, and then times a click until its effect shows in the settings text.
void BM_ClickAnsweredWhileAttachPending(benchmark::State &state) {
    if (display().name().isEmpty()) {
        state.SkipWithError(qPrintable(display().failure()));
        return;
    }
    QTcpServer blackHole; // accepts and never answers: the attach waits for its 8 s limit
    blackHole.listen(QHostAddress::LocalHost);
    std::vector<QTcpSocket *> held;
    QObject::connect(&blackHole, &QTcpServer::newConnection, [&] {
        // One signal may stand for several waiting connections, so all are taken. The sockets stay
        // open as children of the server; the list serves to count them.
        while (QTcpSocket *s = blackHole.nextPendingConnection())
            held.push_back(s);
    });
    for (auto _ : state) {
        state.PauseTiming();
        ProgramUnderTest program(display().name());
        program.writeSettings({QStringLiteral("useSyncService=true"), QStringLiteral("hostFDB=127.0.0.1"),
                               QStringLiteral("portFDB=%1").arg(blackHole.serverPort()),
                               QStringLiteral("pathFDB=/var/lib/firebird/corvane.fdb")});
        // The list keeps growing over the iterations, so a new connection is recognised by
        // comparison with the count before this start: with one socket held from the first
        // iteration, the second waits for two.
        const size_t before = held.size();
        std::unique_ptr<QProcess> process = program.start();
        // With --sync, xdotool returns once a matching window is found. It prints one window id
        // per line, and the click below uses the first.
        const QString window =
            program.run(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--name"), QStringLiteral("^Corvane Local$")});
        waitUntil([&] { return held.size() > before; }, 30000);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        program.run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), window.section(QLatin1Char('\n'), 0, 0),
                     QStringLiteral("34"), QStringLiteral("30"), QStringLiteral("click"), QStringLiteral("1")});
        // The click counts as answered when modeDark=true can be read in the settings, which were
        // written above without that entry. The figure therefore includes the xdotool run and the
        // saving of the setting, not just the repaint.
        const bool answered =
            waitUntil([&] { return program.settingsText().contains(QStringLiteral("modeDark=true")); }, 5000);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        process->terminate();
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(5000);
        }
        state.ResumeTiming();
        // Checked after the process has been ended, so that leaving the loop on a failure does not
        // skip that step.
        if (!answered) {
            state.SkipWithError("el clic no tuvo respuesta");
            return;
        }
    }
}
BENCHMARK(BM_ClickAnsweredWhileAttachPending)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Fills in the environment variable when it is unset or empty and keeps a value given from
// outside. The application object comes before the benchmarks because their sockets, processes and
// awaited tasks rely on Qt's event handling.
int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("CORVANE_SECRET_PHRASE"))
        qputenv("CORVANE_SECRET_PHRASE", "bench-only phrase");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
