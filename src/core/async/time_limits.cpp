/*
 * Multiplies time limits by a process-wide scale, which is 1 unless a test changes it.
 */
#include "core/async/time_limits.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace corvane {

namespace {
std::atomic<double> limitScale{1.0};
} // namespace

std::chrono::milliseconds TimeLimits::scaled(std::chrono::milliseconds limit) {
    if (limit.count() <= 0)
        return std::chrono::milliseconds{0};
    const auto value = std::chrono::milliseconds::rep(std::llround(double(limit.count()) * limitScale.load()));
    // A positive limit never shrinks to zero: 8000 ms at scale 0 gives 1 ms. Zero comes out only
    // for limits of zero or below.
    return std::chrono::milliseconds{std::max<std::chrono::milliseconds::rep>(1, value)};
}

double TimeLimits::scale() {
    return limitScale.load();
}

void TimeLimits::setScaleForTests(double scale) {
    limitScale.store(std::max(0.0, scale));
}

} // namespace corvane
