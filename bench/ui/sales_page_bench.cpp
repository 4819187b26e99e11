// The sales page over a local SQLite store of N sales (CORVANE_BENCH_SALES, default 100,000):
// one page of 20 loaded (the page query and one ERP-folio look-up per row) and painted in the
// sales table. Aim: under 300 ms.

#include "support/scoped_preferences.h"
#include "support/temp_dir.h"

#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/sales_page_state.h"
#include "state/snackbar_service.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/ventas_dao.h"
#include "store/sqlite/sqlite_options.h"
#include "sync/sales/desktop_ventas_sync_service.h"
#include "sync/session/sync_session.h"
#include "ui/sales/sales_table_delegate.h"
#include "ui/sales/sales_table_model.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QHeaderView>
#include <QTableView>

#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

void BM_SalesPageOfTwenty(benchmark::State &state) {
    // Unset, non-numeric, zero and negative values all fall back to 100,000, as the conversion
    // gives 0 for text it can't read.
    const int total = qEnvironmentVariableIntValue("CORVANE_BENCH_SALES") > 0
                          ? qEnvironmentVariableIntValue("CORVANE_BENCH_SALES")
                          : 100000;
    test::ScopedPreferences prefs;
    test::TempDir dir;
    AppPaths::setBaseDirForTests(dir.path());
    AppLogger::instance().setConsoleEnabled(false);
    Preferences::setEmpresaId(3);
    Preferences::setSucursalId(5);
    Configuration::setUseSyncService(false);
    SqliteOptions options;
    options.directory = dir.path() + QStringLiteral("/CorvaneErp/CorvaneErp");
    auto db = std::make_shared<CorvaneErpBd>(options);
    constexpr int kBatch = 5000;
    // Batches bound the rows held in memory: a total of 12,000 is written as 0-4999, 5000-9999 and
    // 10000-11999, the last cut short by std::min.
    for (int first = 0; first < total; first += kBatch) {
        std::vector<Venta> batch;
        for (int i = first; i < std::min(total, first + kBatch); ++i) {
            Venta v;
            v.id = i + 1;
            v.noOrden = QStringLiteral("WEB-%1").arg(i);
            v.folio = QStringLiteral("CV-%1").arg(i);
            v.estatus = QStringLiteral("T");
            v.importeTotal = 100.0 + i;
            // One sale a minute gives each a distinct, rising date; 100,000 of them span about 69
            // days. The LL keeps the product in 64 bits for large totals.
            v.fechaOrden = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(60LL * i);
            batch.push_back(std::move(v));
        }
        // Blocks until the batch is stored, so batches never overlap. The 3 and 5 repeat the ids
        // set in Preferences above; change them together.
        QCoro::waitFor(db->ventasDao().syncFromApi(std::move(batch), 3, 5));
    }
    SyncSession session;
    DesktopVentasSyncService engine(session, nullptr, db);
    SnackbarService messages;
    SalesPageState page(engine, messages);
    SalesTableModel model;
    QTableView table;
    table.setModel(&model);
    // The view doesn't own its delegate; the table as parent is what deletes it.
    table.setItemDelegate(new SalesTableDelegate(&table));
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.resize(1240, 1100);
    for (auto _ : state) {
        QCoro::waitFor(page.load());
        model.setRows(page.rows());
        // The table is never shown: grab() renders it synchronously, so painting falls inside the
        // measured time.
        benchmark::DoNotOptimize(table.grab());
    }
    state.counters["rows"] = double(page.rows().size());
    // The engine shares the store, so it is shut down before the store closes.
    QCoro::waitFor(engine.shutdown());
    QCoro::waitFor(db->close());
    AppPaths::setBaseDirForTests({});
}
// A fixed count keeps the library from calling the function again, and refilling the store, to
// find one.
BENCHMARK(BM_SalesPageOfTwenty)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) {
    // Must precede QApplication, whose constructor picks the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
