/*
 * Wraps a VentaSyncCore in two callbacks, so the task entry point can run the sales pass or a
 * substitute through the same struct.
 */
#include "sync/background/ventas_task_runner.h"

#include "sync/sales/venta_sync_core.h"

namespace corvane {

VentasTaskRunner backgroundVentasRunner(VentaSyncCore &core) {
    VentasTaskRunner runner;
    // Both lambdas capture core by reference and do not extend its life.
    runner.setDatabase = [&core](std::shared_ptr<CorvaneErpBd> db) { core.setSqliteDB(std::move(db)); };
    runner.performSync = [&core](bool force, std::shared_ptr<CancellationToken> token) {
        return core.performSync(force, std::move(token));
    };
    return runner;
}

} // namespace corvane
