// Catalogue upsert into the Firebird test server: 10,000 articles, each with one stock row
// and one price row, first into empty tables (inserts), then again (updates that move each
// value into its previous value), the list upserted as one page. Reported as
// articles per second and database rows per second.
#include "support/firebird_test_db.h"

#include "core/log/app_logger.h"
#include "store/firebird/firebird_bd.h"
#include "store/firebird/firebird_worker.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>

using namespace corvane;

namespace {

constexpr int kArticles = 10000;
constexpr qint64 kEmpresa = 7;
constexpr qint64 kSucursal = 3;

// base shifts each stock and price value alike: article 7 has stock 8 and price 18 for base 1.0,
// then 9 and 19 for base 2.0. Two lists with different bases therefore share their keys and differ
// in every stock and price, which is what gives the second pass something to update.
std::vector<Articulo> catalogue(double base) {
    std::vector<Articulo> list;
    list.reserve(kArticles);
    for (int i = 0; i < kArticles; ++i) {
        Articulo a;
        a.clave = QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0'));
        a.nombre = QStringLiteral("Artículo de prueba %1").arg(i);
        a.sku = a.clave;
        ExistenciaPublicacion e;
        e.claveAlmacenOrigen = QStringLiteral("ALM-1");
        e.existencia = base + i % 50;
        PrecioPublicacion p;
        p.claveListaPrecio = QStringLiteral("LISTA-1");
        p.precio = base + 10.0 + i % 100;
        a.existenciaPublicaciones = std::vector<ExistenciaPublicacion>{e};
        a.preciosPublicacion = std::vector<PrecioPublicacion>{p};
        list.push_back(std::move(a));
    }
    return list;
}

// One benchmark's connection to the test server. ready stays false when the database is not
// available or the connection fails, and each benchmark checks it before using the store.
struct Session {
    test::FirebirdTestDb db;
    std::unique_ptr<FirebirdBD> store = std::make_unique<FirebirdBD>();
    bool ready = false;

    Session() {
        if (!db.isReady()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.error()));
            return;
        }
        const test::FirebirdTestConfig &c = db.config();
        ready = QCoro::waitFor(store->connectAndVerify(c.database, c.host, c.password, c.port, c.user));
    }
    ~Session() {
        // The order matters: the disposal is awaited while the store exists, the store is then
        // destroyed, and the worker threads get up to ten seconds to end. db is the first member,
        // so it is destroyed last, after the store is gone.
        QCoro::waitFor(store->dispose());
        store.reset();
        FirebirdWorker::waitForAll(std::chrono::seconds(10));
    }
};

// An article stands for three rows: itself, its stock row and its price row. One iteration is
// 10,000 articles and 30,000 rows, and kIsRate divides the total by the elapsed time.
void report(benchmark::State &state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kArticles);
    state.counters["rows_per_s"] =
        benchmark::Counter(double(state.iterations()) * kArticles * 3, benchmark::Counter::kIsRate);
}

void BM_CatalogueInsert(benchmark::State &state) {
    Session session;
    if (!session.ready) {
        state.SkipWithError("no Firebird test server (CORVANE_FB_* variables)");
        return;
    }
    const std::vector<Articulo> list = catalogue(1.0);
    for (auto _ : state) {
        state.PauseTiming();
        // The tables are emptied before each iteration, outside the timing, or a second one would
        // update the rows of the first instead of inserting.
        session.db.reset(test::FirebirdTestDb::Schema::migrated);
        AppLogger::instance().clearHistory();
        state.ResumeTiming();
        const int inserted = QCoro::waitFor(session.store->syncArticulos(list, kEmpresa, kSucursal));
        if (inserted != kArticles)
            state.SkipWithError("not every article was inserted");
    }
    report(state);
}
// Wall-clock time is used because the statements run on a worker thread and in the server, which
// this thread's processor time does not show.
BENCHMARK(BM_CatalogueInsert)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_CatalogueUpdate(benchmark::State &state) {
    Session session;
    if (!session.ready) {
        state.SkipWithError("no Firebird test server (CORVANE_FB_* variables)");
        return;
    }
    // The first load, with base 1.0, is left untimed: it provides the rows that the loop updates
    // from base 2.0 on.
    session.db.reset(test::FirebirdTestDb::Schema::migrated);
    QCoro::waitFor(session.store->syncArticulos(catalogue(1.0), kEmpresa, kSucursal));
    double base = 2.0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<Articulo> list = catalogue(base);
        // A further iteration would otherwise send the values already stored.
        base += 1.0;
        AppLogger::instance().clearHistory();
        state.ResumeTiming();
        QCoro::waitFor(session.store->syncArticulos(list, kEmpresa, kSucursal));
    }
    report(state);
}
BENCHMARK(BM_CatalogueUpdate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The probe that an operation outside a page transaction pays before its statement: a round
// trip to the worker thread and to the server.
void BM_ProbeRoundTrip(benchmark::State &state) {
    Session session;
    if (!session.ready) {
        state.SkipWithError("no Firebird test server (CORVANE_FB_* variables)");
        return;
    }
    for (auto _ : state) {
        const bool alive = QCoro::waitFor(session.store->ping());
        benchmark::DoNotOptimize(alive);
    }
}
BENCHMARK(BM_ProbeRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    AppLogger::instance().setConsoleEnabled(false);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); // the per-update console line
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
