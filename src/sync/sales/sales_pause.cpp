/*
 * Sends each wait to a replaceable function held in a function-local static, or to Pauses::pause
 * when that is empty.
 */
#include "sync/sales/sales_pause.h"

#include "core/async/pauses.h"

namespace corvane {

namespace {
SalesPause::Fn & override() {
    static SalesPause::Fn fn;
    return fn;
}
} // namespace

QCoro::Task<> SalesPause::wait(std::chrono::milliseconds duration) {
    if (override()) {
        // Copied so that setForTests() during the wait cannot destroy the function being run.
        SalesPause::Fn fn = override();
        co_await fn(duration);
    } else {
        co_await Pauses::pause(duration);
    }
}

void SalesPause::setForTests(Fn fn) {
    override() = std::move(fn);
}

} // namespace corvane
