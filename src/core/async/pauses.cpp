/*
 * Suspends coroutines for a duration multiplied by a process-wide scale. pause reports the
 * unscaled duration to the observer, then sleeps, or just yields to the event loop when nothing is
 * left to wait.
 */
#include "core/async/pauses.h"

#include <QCoro/QCoroTimer>

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace corvane {

namespace {
std::atomic<double> pauseScale{1.0};

std::function<void(std::chrono::milliseconds)> &observer() {
    // Allocated and never freed, so it stays usable while other static objects are being
    // destroyed.
    static auto *seen = new std::function<void(std::chrono::milliseconds)>;
    return *seen;
}

// Rounds to the nearest millisecond, so short waits can vanish: 500 ms at 0.001 gives 1 ms, at
// 0.0001 it gives 0.
std::chrono::milliseconds scaleBy(std::chrono::milliseconds value, double scale) {
    if (value.count() <= 0)
        return std::chrono::milliseconds{0};
    return std::chrono::milliseconds{std::chrono::milliseconds::rep(std::llround(double(value.count()) * scale))};
}
} // namespace

namespace {

// Resumes the awaiting coroutine on the next turn of the current thread's event loop: a
// posted call, no timer.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        // Resuming from a posted call instead of in place lets pending events run first; the
        // thread needs a running event loop.
        QTimer::singleShot(0, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<> Pauses::pause(std::chrono::milliseconds duration) {
    if (observer())
        observer()(duration);
    const std::chrono::milliseconds wait = scaled(duration);
    if (wait.count() <= 0) {
        co_await NextTurn{};
        co_return;
    }
    co_await QCoro::sleepFor(wait);
}

std::chrono::milliseconds Pauses::scaled(std::chrono::milliseconds duration) {
    return scaleBy(duration, pauseScale.load());
}

double Pauses::scale() {
    return pauseScale.load();
}

void Pauses::setScaleForTests(double scale) {
    pauseScale.store(std::max(0.0, scale));
}

void Pauses::setObserverForTests(std::function<void(std::chrono::milliseconds requested)> seen) {
    observer() = std::move(seen);
}

} // namespace corvane
