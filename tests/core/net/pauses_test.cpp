/*
 * Checks the test hooks that shorten pauses, shrink time limits and fix the clock, and puts each
 * static setting back at the end so that other tests see real time.
 */
#include "core/async/clock.h"
#include "core/async/pauses.h"
#include "core/async/time_limits.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;

TEST(Pauses, ScaleShortensEveryPauseToZero) {
    Pauses::setScaleForTests(0.0);
    QElapsedTimer t;
    t.start();
    QCoro::waitFor(Pauses::pause(2000ms));
    QCoro::waitFor(Pauses::pause(1s));
    // The two pauses add up to 3 s, so finishing in under 1 s shows that the scale applies to real
    // waits.
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(Pauses::scaled(500ms), 0ms);
    Pauses::setScaleForTests(0.01);
    EXPECT_EQ(Pauses::scaled(2000ms), 20ms);
    Pauses::setScaleForTests(1.0);
    EXPECT_EQ(Pauses::scaled(500ms), 500ms);
}

TEST(TimeLimits, ScaledButNeverZeroUnlessNone) {
    TimeLimits::setScaleForTests(0.0);
    // A positive limit is held at 1 ms or more, because zero is kept for having no limit; 0 ms
    // stays 0.
    EXPECT_EQ(TimeLimits::scaled(120s), 1ms);
    EXPECT_EQ(TimeLimits::scaled(0ms), 0ms);
    TimeLimits::setScaleForTests(0.001);
    EXPECT_EQ(TimeLimits::scaled(300s), 300ms);
    TimeLimits::setScaleForTests(1.0);
    EXPECT_EQ(TimeLimits::scaled(120s), 120s);
}

TEST(Clock, CanBeFixedForTests) {
    const QDateTime fixed(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    Clock::setForTests([fixed] { return fixed; });
    EXPECT_EQ(Clock::nowUtc(), fixed);
    EXPECT_EQ(Clock::nowUtc().timeSpec(), Qt::UTC);
    // Both calls give the same instant; just the time specification differs.
    EXPECT_EQ(Clock::nowLocal(), fixed);
    EXPECT_EQ(Clock::nowLocal().timeSpec(), Qt::LocalTime);
    // An empty function brings back the system clock.
    Clock::setForTests({});
    EXPECT_LT(qAbs(Clock::nowUtc().secsTo(QDateTime::currentDateTimeUtc())), 5);
}
