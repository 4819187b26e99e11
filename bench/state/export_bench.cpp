// The spreadsheet export of N ERP articles (CORVANE_BENCH_ARTICLES, default 10000), every third
// with two images, from the loopback ERP running in a process of its own that answers at once;
// every pause is zero and the window counts as hidden, so the file goes straight to a folder.
//   BM_ExportJob: the whole job (pages of 100, one image request per article, the workbook).
//     Reported: this process's own processor time per article (the ERP's work is in the other
//     process), the wall time, the requests per article and the peak resident memory.
//   BM_ExportWorkbook: the workbook step alone over N rows held in memory. Reported: time per
//     row and how much the peak resident memory grew while the file was written; with
//     libxlsxwriter's constant-memory mode it does not follow N.
// Run once with 10000 and once with 100000 articles to compare the figures.
#include "common/bench_doubles_process.h"
#include "common/process_usage.h"
#include "core/async/clock.h"
#include "core/async/pauses.h"
#include "core/log/app_logger.h"
#include "core/log/debug_output.h"
#include "core/paths/app_paths.h"
#include "core/power/keep_awake.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preference_store.h"
#include "core/preferences/preferences.h"
#include "erp/velnor_console.h"
#include "erp/velnor_endpoints.h"
#include "state/app_context.h"
#include "state/erp_service.h"
#include "state/export_job.h"
#include "state/export_workbook.h"
#include "state/settings_rows.h"
#include "support/await_task.h"
#include "support/erp_double_fixture.h"
#include "sync/job/cancellation_token.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace corvane;
using test::await;

namespace {

using bench::BenchDoublesProcess;
using bench::cpuSeconds;
using bench::peakRssMb;

// The default applies only while the variable is unset. main passes the number to both benchmarks
// as their argument, and they read it back with state.range(0).
int articleCount() {
    return qEnvironmentVariableIsSet("CORVANE_BENCH_ARTICLES") ? qEnvironmentVariableIntValue("CORVANE_BENCH_ARTICLES")
                                                               : 10000;
}

// Lets ExportJob run without a real keep-awake request. Both coroutines finish without suspending,
// and hold answers true so the job sees its request granted, although isHeld stays false
// throughout.
class NoKeepAwake : public KeepAwake {
public:
    QCoro::Task<bool> hold(QString) override { co_return true; }
    QCoro::Task<void> release() override { co_return; }
    bool isHeld() const override { return false; }
};

// Points the process-wide settings at the given folder. The base directory and the settings path
// come before the unload and the two init calls, so that what is loaded afterwards belongs to this
// folder and not to the user running the benchmark.
void usePreferencesIn(const QString &dir) {
    AppPaths::setBaseDirForTests(dir);
    qputenv("CORVANE_SETTINGS_FILE", (dir + QStringLiteral("/settings.ini")).toLocal8Bit());
    PreferenceStore::unloadForTests();
    Preferences::init();
    Configuration::init();
    // Company 3 and branch 5 are the ids that the configuration rows in BM_ExportJob carry; change
    // them together.
    Preferences::setEmpresaId(3);
    Preferences::setSucursalId(5);
    Configuration::setUseSyncService(false);
}

void BM_ExportJob(benchmark::State &state) {
    const int articles = int(state.range(0));
    BenchDoublesProcess doubles;
    if (!doubles.start(QStringLiteral(CORVANE_BENCH_DOUBLES),
                       {QStringLiteral("--articles"), QString::number(articles), QStringLiteral("--images")})) {
        state.SkipWithError("the loopback ERP did not start");
        return;
    }
    QTemporaryDir dir;
    usePreferencesIn(dir.path());
    // The addresses are known only once the doubles have started. This override is global, so it
    // is taken back at the end of the function.
    VelnorEndpoints endpoints;
    endpoints.apiBase = doubles.erpApi;
    endpoints.loginBase = doubles.erpLogin;
    VelnorEndpoints::setForTests(endpoints);
    {
        // The inner scope destroys the job, the keep-awake object and the context before the
        // endpoints are reset. The job is built on the other two, so it is declared last and goes
        // first.
        AppContext context;
        const auto row = [](qint64 id, const char *nombre, const QString &valor) {
            return Configuracion{id, 3, 5, QString::fromLatin1(nombre), valor, {}};
        };
        context.settings().configuraciones().set({row(1, "EMAIL", QStringLiteral("bench@tienda.example.com")),
                                                  row(2, "PASSWORD", QStringLiteral("clave-bench")),
                                                  row(3, "BRANCH_ID", QStringLiteral("17")),
                                                  row(4, "LISTA_PRECIO_ERP", test::ErpFixture::kListGeneral)});
        NoKeepAwake keepAwake;
        ExportJob job(context.erp(), context.stores(), context.ui(), keepAwake);
        job.setInBackground(true);
        job.setDownloadsDir(dir.path() + QStringLiteral("/Descargas"));
        for (auto _ : state) {
            const double cpuBefore = cpuSeconds();
            const auto wallBefore = std::chrono::steady_clock::now();
            // The job runs asynchronously: start sets it going and idle is awaited for its end, so
            // both clocks span the two calls.
            job.start();
            await(job.idle());
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
            const double cpu = cpuSeconds() - cpuBefore;
            // The outcome is read from the status text, so this literal must match the job's
            // completion message exactly. Any other text becomes the benchmark's error, and break
            // still leads to the shutdown below.
            if (job.state().status != QStringLiteral("Exportación completada")) {
                state.SkipWithError(job.state().status.toStdString().c_str());
                break;
            }
            // With manual time the figure reported for the iteration is processor time, not
            // elapsed time, which goes to wall_s. For example, 2.5 s of processor time over 10000
            // articles gives 0.25 ms per article.
            state.SetIterationTime(cpu);
            state.counters["articles"] = articles;
            state.counters["exported"] = double(job.state().cachedArts->size());
            state.counters["own_cpu_ms_per_article"] = cpu * 1000.0 / articles;
            state.counters["wall_s"] = wall;
            // A peak covers the whole life of the process, so it includes the workbook benchmark
            // when that ran earlier in the same run.
            state.counters["peak_rss_mb"] = peakRssMb();
        }
        await(context.shutdown());
    }
    VelnorEndpoints::setForTests(std::nullopt);
}

void BM_ExportWorkbook(benchmark::State &state) {
    const int articles = int(state.range(0));
    QTemporaryDir dir;
    auto rows = std::make_shared<std::vector<ExportRow>>();
    rows->reserve(size_t(articles));
    for (int i = 0; i < articles; ++i) {
        ExportRow r;
        // The index is padded with zeros to 12 digits, so row 42 ends in 000000000042 and every
        // key is distinct and equally long.
        r.clave = QStringLiteral("b0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        r.sku = QStringLiteral("SKU-%1").arg(i);
        r.nombre = QStringLiteral("Artículo de prueba %1").arg(i);
        r.descripcion = QStringLiteral("Descripción del artículo %1").arg(i);
        r.existencia = i % 40;
        r.precio = 10.0 + i % 500;
        r.peso = 0.25;
        // Rows 0, 3, 6 and so on get two addresses: 3334 of 10000 rows, 6668 addresses in all.
        if (i % 3 == 0) {
            r.imagenes[0] = QStringLiteral("https://img.example.com/%1-a.png").arg(i);
            r.imagenes[1] = QStringLiteral("https://img.example.com/%1-b.png").arg(i);
        }
        rows->push_back(std::move(r));
    }
    const std::shared_ptr<const std::vector<ExportRow>> shared = rows;
    auto token = std::make_shared<CancellationToken>(QStringLiteral("Tarea cancelada"));
    for (auto _ : state) {
        // Read after the rows are built, so their memory is part of the baseline and not of the
        // growth.
        const double rssBefore = peakRssMb();
        const auto wallBefore = std::chrono::steady_clock::now();
        // An empty optional means the file was written; otherwise it holds the error text.
        const std::optional<QString> error =
            await(ExportWorkbook::write(dir.filePath(QStringLiteral("libro.xlsx")), shared, token, {}));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        if (error) {
            state.SkipWithError(error->toStdString().c_str());
            break;
        }
        state.SetIterationTime(wall);
        state.counters["rows"] = articles;
        state.counters["us_per_row"] = wall * 1e6 / articles;
        state.counters["rows_mb"] = rssBefore;
        // A peak never falls, so this is zero when writing stays below an earlier peak. With 180
        // MB before and 186 MB after, it is 6.
        state.counters["write_peak_growth_mb"] = peakRssMb() - rssBefore;
        state.counters["file_mb"] = double(QFileInfo(dir.filePath(QStringLiteral("libro.xlsx"))).size()) / 1e6;
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // A phrase already in the environment is kept; this one only fills the gap, before any
    // benchmark runs.
    if (qEnvironmentVariableIsEmpty("CORVANE_SECRET_PHRASE"))
        qputenv("CORVANE_SECRET_PHRASE", "benchmark-only phrase, not used by any installation");
    Pauses::setScaleForTests(0);
    AppLogger::instance().setConsoleEnabled(false);
    DebugOutput::setConsoleAttachedForTests(false);
    VelnorConsole::setSinkForTests([](const QString &) {});
    const int articles = articleCount();
    using Bench = void (*)(benchmark::State &);
    // The workbook benchmark is registered first because the job's higher peak would otherwise
    // hide its memory growth. Manual time goes with the SetIterationTime call in each loop.
    for (const auto &[name, fn] :
         {std::pair<const char *, Bench>{"BM_ExportWorkbook", BM_ExportWorkbook}, {"BM_ExportJob", BM_ExportJob}})
        benchmark::RegisterBenchmark(name, fn)->Arg(articles)->Iterations(1)->UseManualTime()->Unit(
            benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
