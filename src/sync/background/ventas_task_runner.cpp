#include "sync/background/ventas_task_runner.h"

#include "sync/sales/venta_sync_core.h"

namespace corvane {

namespace {

void setDatabase(CorvaneErpBd *db) {
    VentaSyncCore::setSqliteDB(db);
}

QCoro::Task<> runPass(bool force, std::shared_ptr<CancellationToken> token) {
    co_await VentaSyncCore::performSync(force, std::move(token));
}

} // namespace

VentasTaskRunner backgroundVentasRunner() {
    VentasTaskRunner runner;
    runner.setDatabase = &setDatabase;
    runner.performSync = &runPass;
    return runner;
}

} // namespace corvane
