// An article pass over a catalogue of N ERP articles already brought to the platform, with 1%
// of them changed in the ERP (half in price, half in stock): the loopback doubles run in a
// process of their own and answer at once, every pause is zero. Reported: the program's own
// processor time (this process only: user and system) per article, its user-mode part, and the
// peak resident memory; the floor's user-mode part beside it.
// One catalogue size per run (CORVANE_BENCH_ARTICLES, default 10000): compare the peak of a run
// with 2000 articles to see that it does not follow the size (pages of 100 are streamed).
#include "common/bench_doubles_process.h"
#include "common/http_floor.h"
#include "common/perf_control.h"
#include "common/process_usage.h"
#include "core/async/pauses.h"
#include "core/async/time_limits.h"
#include "core/cipher/open_encrypter.h"
#include "core/log/app_logger.h"
#include "core/log/debug_output.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preference_store.h"
#include "core/preferences/preferences.h"
#include "erp/velnor_console.h"
#include "erp/velnor_endpoints.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "store/sqlite/sqlite_options.h"
#include "support/await_task.h"
#include "support/erp_double_fixture.h"
#include "sync/articles/desktop_art_sync_service.h"
#include "sync/session/sync_session.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

using namespace corvane;
using test::await;

namespace {

using bench::BenchDoublesProcess;
using bench::cpuSeconds;
using bench::httpFloor;
using bench::peakRssMb;
using bench::perfControl;
using bench::userSeconds;

void saveSetting(CorvaneErpBd &db, const char *nombre, const QString &valor) {
    await(db.configuracionesDao().saveDataResponsive(
        Configuracion{std::nullopt, 3, 5, QString::fromLatin1(nombre), valor, std::nullopt}));
}

void BM_ArticlePassOnePercentChanged(benchmark::State &state) {
    const int articles = int(state.range(0));
    BenchDoublesProcess doubles;
    if (!doubles.start(QCoreApplication::applicationDirPath() + QStringLiteral("/sync_bench_doubles"),
                       {QStringLiteral("--articles"), QString::number(articles)})) {
        state.SkipWithError("the loopback doubles did not start");
        return;
    }
    QTemporaryDir dir;
    AppPaths::setBaseDirForTests(dir.path());
    qputenv("CORVANE_SETTINGS_FILE", (dir.path() + QStringLiteral("/settings.ini")).toLocal8Bit());
    PreferenceStore::unloadForTests();
    Preferences::init();
    Configuration::init();
    Preferences::setUrlApi(doubles.platform);
    Preferences::setUsername(QStringLiteral("bench@corvane.example.com"));
    Preferences::setPassword(OpenEncrypter().encripter(QStringLiteral("clave-plataforma")));
    Preferences::setEmpresaId(3);
    Preferences::setSucursalId(5);
    Preferences::setUserId(7);
    Configuration::setUseSyncService(false);
    VelnorEndpoints endpoints;
    endpoints.apiBase = doubles.erpApi;
    endpoints.loginBase = doubles.erpLogin;
    VelnorEndpoints::setForTests(endpoints);

    SqliteOptions options;
    options.directory = dir.path() + QStringLiteral("/CorvaneErp/CorvaneErp");
    auto shared = std::make_shared<CorvaneErpBd>(options);
    CorvaneErpBd &db = *shared;
    SyncSession session;
    DesktopArtSyncService engine(session, nullptr, shared);
    saveSetting(db, "SYNC_ARTICULOS", QStringLiteral("S"));
    saveSetting(db, "EMAIL", QStringLiteral("bench@tienda.example.com"));
    saveSetting(db, "PASSWORD", QStringLiteral("clave-bench"));
    saveSetting(db, "BRANCH_ID", QStringLiteral("17"));
    saveSetting(db, "LISTA_PRECIO_ERP", test::ErpFixture::kListGeneral);

    // The catalogue reaches the platform and the local store once (not measured).
    await(engine.syncNow(nullptr, shared));
    doubles.control(QStringLiteral("change"));

    doubles.received(); // counts start with the measured pass
    for (auto _ : state) {
        const double userBefore = userSeconds();
        const double cpuBefore = cpuSeconds();
        const bench::ThreadShares threadsBefore = bench::ThreadShares::now();
        const auto wallBefore = std::chrono::steady_clock::now();
        perfControl("enable");
        await(engine.syncNow(nullptr, shared));
        perfControl("disable");
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const double cpu = cpuSeconds() - cpuBefore;
        state.SetIterationTime(cpu);
        bench::ThreadShares::now().since(threadsBefore).report(state, "article", articles);
        state.counters["articles"] = articles;
        state.counters["own_cpu_ms_per_article"] = cpu * 1000.0 / articles;
        state.counters["wall_s"] = wall;
        state.counters["own_user_ms_per_article"] = (userSeconds() - userBefore) * 1000.0 / articles;
        state.counters["peak_rss_mb"] = peakRssMb();
        const BenchDoublesProcess::Received received = doubles.received();
        perfControl("enable", bench::PerfPhase::floor);
        const bench::HttpFloor httpCost = httpFloor(received);
        perfControl("disable", bench::PerfPhase::floor);
        httpCost.report(state);
        const double floor = httpCost.seconds();
        state.counters["requests_per_article"] = double(received.count()) / articles;
        state.counters["http_floor_ms_per_article"] = floor * 1000.0 / articles;
        state.counters["http_floor_user_ms_per_article"] = httpCost.userSeconds() * 1000.0 / articles;
        state.counters["own_cpu_vs_http_floor"] = floor > 0 ? cpu / floor : 0.0;
    }
    await(engine.shutdown());
    await(db.close());
    VelnorEndpoints::setForTests(std::nullopt);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("CORVANE_SECRET_PHRASE"))
        qputenv("CORVANE_SECRET_PHRASE", "benchmark-only phrase, not used by any installation");
    Pauses::setScaleForTests(0);
    AppLogger::instance().setConsoleEnabled(false);
    // A windowed program without a console: nothing is printed, so nothing is redacted.
    DebugOutput::setConsoleAttachedForTests(false);
    const int articles = qEnvironmentVariableIsSet("CORVANE_BENCH_ARTICLES")
                             ? qEnvironmentVariableIntValue("CORVANE_BENCH_ARTICLES")
                             : 10000;
    benchmark::RegisterBenchmark("BM_ArticlePassOnePercentChanged", BM_ArticlePassOnePercentChanged)
        ->Arg(articles)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
