#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace corvane {

// The waits of the sales side (500 ms between chunks, 500 ms and 2000 ms between retries):
// Pauses::pause unless a test has put its own recorder in place.
class SalesPause {
public:
    using Fn = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    static QCoro::Task<> wait(std::chrono::milliseconds duration);
    // An empty function restores Pauses::pause.
    static void setForTests(Fn fn);
};

} // namespace corvane
