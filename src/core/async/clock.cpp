/*
 * Gives the current time from a replaceable source, or from the system clock when none is set. The
 * source is shared by all threads behind a mutex.
 */
#include "core/async/clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace corvane {

namespace {
struct ClockState {
    QMutex mutex;
    std::function<QDateTime()> now;
};
ClockState &clockState() {
    static ClockState s;
    return s;
}
} // namespace

QDateTime Clock::nowUtc() {
    std::function<QDateTime()> now;
    {
        // Copied under the lock but called outside it, so a source that itself uses Clock does not
        // deadlock.
        QMutexLocker lock(&clockState().mutex);
        now = clockState().now;
    }
    return now ? now().toUTC() : QDateTime::currentDateTimeUtc();
}

QDateTime Clock::nowLocal() {
    return nowUtc().toLocalTime();
}

void Clock::setForTests(std::function<QDateTime()> now) {
    QMutexLocker lock(&clockState().mutex);
    clockState().now = std::move(now);
}

} // namespace corvane
