// The local half of the partial-sync flow's first page over a store of 100,000 articles of
// the session's company and branch (a quarter of them chosen for partial sync): the first page
// of 20 chosen rows and the count of chosen rows, as the article list reads them before it asks
// the ERP for those keys. SQLite, in a temporary folder.
#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/app_stores.h"
#include "state/local_articles.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/articulo_dao.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <optional>

using namespace corvane;

namespace {

// Every fourth row is chosen, so a size divisible by 4 keeps the expected count exact: 100,000 / 4
// = 25,000. The fill writes it in pages of 1,000.
constexpr int articleCount = 100'000;
constexpr qint64 empresa = 1;
constexpr qint64 sucursal = 2;

// The task is taken by value so that the coroutine's own frame keeps it alive while suspended. The
// pointers lead to locals of await(), which stay valid because await() waits until this coroutine
// has finished.
template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::optional<T> *out, std::exception_ptr *error, bool *done,
                         QEventLoop *loop) {
    try {
        out->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

template <typename T> T await(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> out;
    std::exception_ptr error;
    bool done = false;
    auto runner = settle(std::move(task), &out, &error, &done, &loop);
    // A task that finishes without suspending has already called quit() on a loop that was not
    // running, which has no effect; entering exec() then would wait forever.
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*out);
}

// await() stores the result in an optional, which cannot hold void, so the close is wrapped in a
// task that yields a bool.
QCoro::Task<bool> closeStores(AppStores *stores) {
    co_await stores->close();
    co_return true;
}

std::vector<Articulo> erpPage(int first, int count) {
    std::vector<Articulo> page;
    for (int i = first; i < first + count && i < articleCount; ++i) {
        Articulo a;
        a.empresaApiId = empresa;
        a.sucursalApiId = sucursal;
        a.clave = QStringLiteral("ART-%1").arg(i, 6, 10, QLatin1Char('0'));
        a.sku = QStringLiteral("SKU-%1").arg(i);
        a.nombre = QStringLiteral("Artículo %1").arg(i, 6, 10, QLatin1Char('0'));
        a.claveCategoria = QString();
        a.syncParcial = i % 4 == 0 ? QStringLiteral("S") : QStringLiteral("N");
        page.push_back(std::move(a));
    }
    return page;
}

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<AppStores> stores;

    Store() {
        // The settings file and base directory point into the temporary folder before the
        // preferences are initialised and the stores built.
        qputenv("CORVANE_SETTINGS_FILE", (dir.path() + QStringLiteral("/settings.ini")).toLocal8Bit());
        AppPaths::setBaseDirForTests(dir.path());
        AppLogger::instance().setConsoleEnabled(false);
        Preferences::init();
        Configuration::init();
        Preferences::setEmpresaId(empresa);
        Preferences::setSucursalId(sucursal);
        stores = std::make_unique<AppStores>();
        await(stores->migrate());
        for (int first = 0; first < articleCount; first += 1000)
            await(stores->sqlite().articuloDao().syncFromVelnor(erpPage(first, 1000), empresa, sucursal));
        AppLogger::instance().clearHistory();
    }
    // Closing is awaited on an event loop, so the QCoreApplication must still exist. The stores go
    // before the base directory is reset and before dir, a member, removes the folder.
    ~Store() {
        await(closeStores(stores.get()));
        stores.reset();
        AppPaths::setBaseDirForTests({});
    }
};

std::unique_ptr<Store> g_store;

// Filled on first use and then shared, since the library may call a benchmark function several
// times to settle its iteration count. Both benchmarks call it before their timed loop, which
// keeps the fill out of the measurement.
Store &store() {
    if (!g_store)
        g_store = std::make_unique<Store>();
    return *g_store;
}

void BM_PartialFirstPageWithCount(benchmark::State &state) {
    LocalArticles local(*store().stores, false);
    for (auto _ : state) {
        const std::vector<Articulo> page = await(local.partialPage(20, 1, QString()));
        const qint64 count = await(local.count(true));
        if (page.size() != 20 || count != articleCount / 4)
            state.SkipWithError("unexpected page or count");
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_PartialFirstPageWithCount)->Unit(benchmark::kMillisecond);

void BM_PartialFirstPageNameSearch(benchmark::State &state) {
    LocalArticles local(*store().stores, false);
    for (auto _ : state) {
        // Names are padded to six digits, so a chosen row such as index 99,900 (divisible by 4) is
        // named Artículo 099900 and contains this text.
        const std::vector<Articulo> page = await(local.partialPage(20, 1, QStringLiteral("0999")));
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_PartialFirstPageNameSearch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_store.reset(); // closes the database while the event loop can still run
    benchmark::Shutdown();
    return 0;
}
