// The article pass's two heavy store operations on a catalogue of 100,000 articles:
// the page upsert of ERP articles with their price and stock rows, and the difference
// query. The upsert's processor time (all threads of the process: the store works on its
// connection's worker) is compared with plain prepared inserts of the same rows in one
// transaction through Qt, measured in the same run (the floor: what SQLite itself costs
// through the same driver). Each difference page is compared with the first page.
#include "common/process_usage.h"
#include "core/log/app_logger.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/articulo_dao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <optional>

using namespace corvane;

namespace {

using bench::cpuSeconds;

constexpr int articleCount = 100'000;
constexpr int pageSize = 100;
constexpr qint64 empresa = 1;
constexpr qint64 sucursal = 2;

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

// Runs the event loop until `task` is done (also when it finished before the loop ran).
template <typename T> T await(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> out;
    std::exception_ptr error;
    bool done = false;
    auto runner = settle(std::move(task), &out, &error, &done, &loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*out);
}

QString keyOf(int i) {
    return QStringLiteral("ART-%1").arg(i, 6, 10, QLatin1Char('0'));
}

// One page of ERP articles as the converter gives them: company and branch, one stock
// entry for the branch and one price, in the price list "L1".
std::vector<Articulo> erpPage(int first, double price) {
    std::vector<Articulo> page;
    page.reserve(pageSize);
    for (int i = first; i < first + pageSize && i < articleCount; ++i) {
        Articulo a;
        a.empresaApiId = empresa;
        a.sucursalApiId = sucursal;
        a.clave = keyOf(i);
        a.sku = QStringLiteral("SKU-") + QString::number(i);
        a.nombre = QStringLiteral("Artículo de prueba número ") + QString::number(i);
        a.claveCategoria = QStringLiteral("CAT-") + QString::number(i % 50);
        a.clavesEtiqueta = QStringList{QStringLiteral("T1"), QStringLiteral("T2")};
        a.existenciaPublicaciones =
            std::vector<ExistenciaPublicacion>{{.claveAlmacenOrigen = QStringLiteral("B1"), .existencia = 5.0 + i % 7}};
        a.preciosPublicacion =
            std::vector<PrecioPublicacion>{{.claveListaPrecio = QStringLiteral("L1"), .precio = price + i % 13}};
        page.push_back(std::move(a));
    }
    return page;
}

SqliteOptions optionsIn(const QTemporaryDir &dir) {
    SqliteOptions options;
    options.directory = dir.path();
    return options;
}

std::vector<std::vector<Articulo>> allPages(double price) {
    std::vector<std::vector<Articulo>> pages;
    for (int first = 0; first < articleCount; first += pageSize)
        pages.push_back(erpPage(first, price));
    return pages;
}

// Upserts every article in pages of 100 (the pages are built beforehand); the processor
// seconds it took.
double upsertAll(CorvaneErpBd &db, double price) {
    std::vector<std::vector<Articulo>> pages = allPages(price);
    const double before = cpuSeconds();
    for (std::vector<Articulo> &page : pages)
        await(db.articuloDao().syncFromVelnor(std::move(page), empresa, sucursal));
    return cpuSeconds() - before;
}

// The floor: the same article, stock and price rows through plain prepared inserts in
// one transaction on the same driver. The seconds it took.
double floorInserts(const QTemporaryDir &dir) {
    {
        // A fresh file with the program's schema.
        CorvaneErpBd schema(optionsIn(dir));
        await(schema.customSelect(QStringLiteral("SELECT 1;")));
    }
    double seconds = 0.0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
        db.setDatabaseName(optionsIn(dir).filePath());
        db.open();
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        QSqlQuery article(db);
        article.prepare(QStringLiteral(
            "INSERT INTO articulos_table (empresa_api_id, sucursal_api_id, clave, sku, nombre, es_paquete, "
            "clave_categoria, clave_etiqueta, actualizado, eliminado, fecha_actualizacion, sync_parcial) "
            "VALUES (?, ?, ?, ?, ?, 0, ?, ?, 0, 0, ?, 'N')"));
        QSqlQuery stock(db);
        stock.prepare(QStringLiteral("INSERT INTO existencias_articulo_table (empresa_api_id, sucursal_api_id, "
                                     "clave_articulo, clave_almacen, existencia, exist_anterior, fecha_actualizacion) "
                                     "VALUES (?, ?, ?, 'DEFAULT', ?, 0.0, ?)"));
        QSqlQuery price(db);
        price.prepare(QStringLiteral("INSERT INTO precios_articulos_table (empresa_api_id, sucursal_api_id, "
                                     "clave_articulo, clave_lista_precio, precio, precio_anterior) "
                                     "VALUES (?, ?, ?, 'L1', ?, 0.0)"));
        const double before = cpuSeconds();
        db.transaction();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (int i = 0; i < articleCount; ++i) {
            const QString clave = keyOf(i);
            article.bindValue(0, empresa);
            article.bindValue(1, sucursal);
            article.bindValue(2, clave);
            article.bindValue(3, QStringLiteral("SKU-") + QString::number(i));
            article.bindValue(4, QStringLiteral("Artículo de prueba número ") + QString::number(i));
            article.bindValue(5, QStringLiteral("CAT-") + QString::number(i % 50));
            article.bindValue(6, QStringLiteral("[\"T1\",\"T2\"]"));
            article.bindValue(7, now);
            article.exec();
            stock.bindValue(0, empresa);
            stock.bindValue(1, sucursal);
            stock.bindValue(2, clave);
            stock.bindValue(3, 5.0 + i % 7);
            stock.bindValue(4, now);
            stock.exec();
            price.bindValue(0, empresa);
            price.bindValue(1, sucursal);
            price.bindValue(2, clave);
            price.bindValue(3, 10.0 + i % 13);
            price.exec();
        }
        db.commit();
        seconds = cpuSeconds() - before;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    return seconds;
}

double floorRate() {
    static const double rate = [] {
        QTemporaryDir dir;
        return articleCount / floorInserts(dir);
    }();
    return rate;
}

// 100,000 ERP articles upserted into an empty store (all new), then again (all known).
void BM_UpsertArticlesInPagesOf100(benchmark::State &state) {
    const bool known = state.range(0) == 1;
    double totalSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto db = std::make_unique<CorvaneErpBd>(optionsIn(dir));
        // The connection opened and the schema made before the clock starts, as for the floor.
        await(db->customSelect(QStringLiteral("SELECT 1;")));
        if (known)
            upsertAll(*db, 10.0);
        state.ResumeTiming();
        const double seconds = upsertAll(*db, 11.0);
        totalSeconds += seconds;
        state.SetIterationTime(seconds);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(articleCount) * state.iterations());
    state.counters["articles_per_s"] =
        benchmark::Counter(static_cast<double>(articleCount) * state.iterations(), benchmark::Counter::kIsRate);
    const double floor = floorRate();
    state.counters["floor_articles_per_s"] = floor;
    state.counters["share_of_floor"] = articleCount * static_cast<double>(state.iterations()) / totalSeconds / floor;
}
BENCHMARK(BM_UpsertArticlesInPagesOf100)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("known")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The plain inserts alone, for the record.
void BM_FloorPlainInserts(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        state.ResumeTiming();
        state.SetIterationTime(floorInserts(dir));
    }
    state.counters["articles_per_s"] =
        benchmark::Counter(static_cast<double>(articleCount) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloorPlainInserts)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A catalogue of 100,000 articles synced twice (nothing differs), then 1% of them with a
// new price: one page of 50 of the difference query.
struct DifferenceStore {
    QTemporaryDir dir;
    std::unique_ptr<CorvaneErpBd> db;
    DifferenceStore() {
        db = std::make_unique<CorvaneErpBd>(optionsIn(dir));
        upsertAll(*db, 10.0);
        upsertAll(*db, 10.0);
        std::vector<Articulo> changed;
        for (int i = 0; i < articleCount; i += 100) {
            std::vector<Articulo> one = erpPage(i, 20.0);
            changed.push_back(one.front());
            if (changed.size() == pageSize) {
                await(db->articuloDao().syncFromVelnor(changed, empresa, sucursal));
                changed.clear();
            }
        }
        if (!changed.empty())
            await(db->articuloDao().syncFromVelnor(changed, empresa, sucursal));
    }
};

std::unique_ptr<DifferenceStore> &differenceStoreSlot() {
    static std::unique_ptr<DifferenceStore> store;
    return store;
}

DifferenceStore &differenceStore() {
    if (!differenceStoreSlot())
        differenceStoreSlot() = std::make_unique<DifferenceStore>();
    return *differenceStoreSlot();
}

// One page read as the pass reads it: right after the page before it. The time of the
// deep page is set against the first page's, measured in the same run.
double &firstPageSeconds() {
    static double seconds = 0.0;
    return seconds;
}

void BM_DifferencePage(benchmark::State &state) {
    CorvaneErpBd &db = *differenceStore().db;
    const int page = static_cast<int>(state.range(0));
    size_t changed = 0;
    double total = 0.0;
    for (auto _ : state) {
        if (page > 1) {
            state.PauseTiming();
            await(db.articuloDao().getDiferencias(empresa, page - 1, sucursal, false));
            state.ResumeTiming();
        }
        QElapsedTimer timer;
        timer.start();
        const auto list = await(db.articuloDao().getDiferencias(empresa, page, sucursal, false));
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        changed = 0;
        for (const auto &s : list)
            changed += s.diferenciaPrecio ? 1 : 0;
        benchmark::DoNotOptimize(changed);
    }
    const double mean = total / double(state.iterations());
    if (page == 1)
        firstPageSeconds() = mean;
    state.counters["changed_in_page"] = static_cast<double>(changed);
    if (firstPageSeconds() > 0)
        state.counters["vs_page_1"] = mean / firstPageSeconds();
    AppLogger::instance().clearHistory();
}
BENCHMARK(BM_DifferencePage)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(2000)
    ->ArgName("page")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    AppLogger::instance().setConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    differenceStoreSlot().reset(); // while the application object still exists
    return 0;
}
