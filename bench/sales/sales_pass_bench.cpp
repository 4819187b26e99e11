// A sales pass of N orders (CORVANE_BENCH_ORDERS, default 1000) against the loopback platform
// and ERP running in a process of their own and answering at once, with every pause of the
// sales side set to zero and the local store in SQLite. Reported: the program's own processor
// time (this process only: user and system) per order, its user-mode part, its main thread's,
// store thread's and HTTP client threads' shares, and the wall time per order, which includes
// the HTTP round trips. The floor is the HTTP layer's own processor time for the same requests
// sent again to the same doubles (each double's requests priced by a sample of them).
#include "common/bench_doubles_process.h"
#include "common/http_floor.h"
#include "common/perf_control.h"
#include "common/process_usage.h"
#include "support/await_task.h"
#include "support/erp_double_fixture.h"
#include "support/scoped_preferences.h"
#include "support/temp_dir.h"

#include "core/async/pauses.h"
#include "core/cipher/open_encrypter.h"
#include "core/log/app_logger.h"
#include "core/log/debug_output.h"
#include "core/paths/app_paths.h"
#include "core/preferences/preferences.h"
#include "erp/velnor_endpoints.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "store/sqlite/sqlite_options.h"
#include "sync/sales/desktop_ventas_sync_service.h"
#include "sync/session/sync_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

using bench::BenchDoublesProcess;
using bench::cpuSeconds;
using bench::httpFloor;
using bench::perfControl;
using bench::userSeconds;

void saveSetting(CorvaneErpBd &db, const QString &name, const QString &value) {
    await(db.configuracionesDao().saveDataResponsive(Configuracion{std::nullopt, 3, 5, name, value, std::nullopt}));
}

void BM_SalesPass(benchmark::State &state) {
    const int orders = qEnvironmentVariableIntValue("CORVANE_BENCH_ORDERS") > 0
                           ? qEnvironmentVariableIntValue("CORVANE_BENCH_ORDERS")
                           : 1000;
    for (auto _ : state) {
        state.PauseTiming();
        BenchDoublesProcess doubles;
        if (!doubles.start(QStringLiteral(CORVANE_BENCH_DOUBLES),
                           {QStringLiteral("--articles"), QStringLiteral("0"), QStringLiteral("--orders"),
                            QString::number(orders)})) {
            state.SkipWithError("the loopback doubles did not start");
            return;
        }
        ScopedPreferences prefs;
        TempDir dir;
        AppPaths::setBaseDirForTests(dir.path());
        Preferences::setUrlApi(doubles.platform);
        Preferences::setUsername(QStringLiteral("bench@corvane.example.com"));
        Preferences::setPassword(OpenEncrypter().encripter(QStringLiteral("clave-plataforma")));
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
        Preferences::setUserId(7);
        VelnorEndpoints endpoints;
        endpoints.apiBase = doubles.erpApi;
        endpoints.loginBase = doubles.erpLogin;
        VelnorEndpoints::setForTests(endpoints);

        SqliteOptions options;
        options.directory = dir.path() + QStringLiteral("/CorvaneErp/CorvaneErp");
        auto db = std::make_shared<CorvaneErpBd>(options);
        for (const auto &[name, value] : std::vector<std::pair<QString, QString>>{
                 {QStringLiteral("EMAIL"), QStringLiteral("bench@tienda.example.com")},
                 {QStringLiteral("PASSWORD"), QStringLiteral("clave-bench")},
                 {QStringLiteral("BRANCH_ID"), QStringLiteral("17")},
                 {QStringLiteral("LISTA_PRECIO_ERP"), ErpFixture::kListGeneral},
                 {QStringLiteral("NUMERO_PRECIO_ERP"), QStringLiteral("1")},
                 {QStringLiteral("PAYMENT_ID"), QStringLiteral("01")},
                 {QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("cr-1")}})
            saveSetting(*db, name, value);
        SyncSession session;
        DesktopVentasSyncService engine(session, nullptr, db);
        AppLogger::instance().clearHistory();

        doubles.received(); // counts start with the measured pass
        const double processBefore = cpuSeconds();
        const double userBefore = userSeconds();
        const bench::ThreadShares threadsBefore = bench::ThreadShares::now();
        QElapsedTimer wall;
        wall.start();
        state.ResumeTiming();

        perfControl("enable");
        const VentasSyncResult result = await(engine.performSync(false));
        perfControl("disable");

        state.PauseTiming();
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        const double ownCpu = cpuSeconds() - processBefore;
        const double ownUser = userSeconds() - userBefore;
        const bench::ThreadShares threads = bench::ThreadShares::now().since(threadsBefore);
        const BenchDoublesProcess::Received received = doubles.received();
        const Json registrations = Json::parse(doubles.control(QStringLiteral("registrations")).toStdString());
        perfControl("enable", bench::PerfPhase::floor);
        const bench::HttpFloor floor = httpFloor(received);
        perfControl("disable", bench::PerfPhase::floor);
        floor.report(state);
        const double floorPerOrder = floor.seconds() / orders;
        state.counters["requests_per_order"] = double(received.count()) / orders;
        state.counters["http_floor_ms_per_order"] = floorPerOrder * 1000.0;
        state.counters["http_floor_user_ms_per_order"] = floor.userSeconds() * 1000.0 / orders;
        state.counters["own_cpu_vs_http_floor"] = floorPerOrder > 0 ? (ownCpu / orders) / floorPerOrder : 0.0;
        if (!result.success || result.syncedCount != orders || registrations.value("registrations", 0) != orders)
            state.SkipWithError("the pass did not register every order");
        state.counters["orders"] = orders;
        state.counters["own_ms_per_order"] = ownCpu * 1000.0 / orders;
        state.counters["own_user_ms_per_order"] = ownUser * 1000.0 / orders;
        threads.report(state, "order", orders);
        state.counters["wall_ms_per_order"] = wallMs / orders;

        await(engine.shutdown());
        engine.setSqliteDB(nullptr);
        await(db->close());
        db.reset();
        VelnorEndpoints::setForTests(std::nullopt);
        AppPaths::setBaseDirForTests({});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SalesPass)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    qputenv("CORVANE_SECRET_PHRASE", "bench-only phrase, not used by any installation");
    QCoreApplication app(argc, argv);
    AppLogger::instance().setConsoleEnabled(false);
    // A windowed program without a console: nothing is printed, so nothing is redacted.
    DebugOutput::setConsoleAttachedForTests(false);
    Pauses::setScaleForTests(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
