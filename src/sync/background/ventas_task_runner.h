#pragma once

#include "sync/job/cancellation_token.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace corvane {

class CorvaneErpBd;

// The background sales pass, as the task entry point runs it.
struct VentasTaskRunner {
    // Gives the pass the task run's database connection.
    std::function<void(CorvaneErpBd *db)> setDatabase;
    std::function<QCoro::Task<>(bool forceSync, std::shared_ptr<CancellationToken> token)> performSync;
};

// The background sales pass of the program (VentaSyncCore).
VentasTaskRunner backgroundVentasRunner();

} // namespace corvane
