#pragma once

#include "sync/job/cancellation_token.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace corvane {

class CorvaneErpBd;
class VentaSyncCore;

// The background sales pass, as the task entry point runs it.
struct VentasTaskRunner {
    // Gives the pass the task run's database connection (none after the run).
    std::function<void(std::shared_ptr<CorvaneErpBd> db)> setDatabase;
    std::function<QCoro::Task<>(bool forceSync, std::shared_ptr<CancellationToken> token)> performSync;
};

// The background sales pass of that object, which must outlive the runner.
VentasTaskRunner backgroundVentasRunner(VentaSyncCore &core);

} // namespace corvane
