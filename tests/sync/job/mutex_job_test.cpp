/*
 * Exercises MutexJob, a lock that coroutines wait for without blocking the event loop. Ownership
 * passes on release straight to the longest-waiting task, whose resumption is only posted, so the
 * tests turn the event loop before they look for the next holder. Most tests start several tasks
 * that write to one trace, id on entry and negative id on exit, while gates decide when a holder
 * may go on. The guard tests cover release by scope exit, by exception, after a move and by hand.
 */
#include "sync/job/job_test_support.h"
#include "sync/sync_test_wait.h"

#include "sync/job/mutex_job.h"

#include "core/async/pauses.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace corvane {
namespace {

using test::Gate;
using test::turnEventLoop;

// Takes the lock, notes its name on entry, waits at the gate (when given), notes the exit.
QCoro::Task<> holdLock(MutexJob &lock, int id, std::vector<int> &trace, Gate *gate = nullptr) {
    // acquire() yields no guard, so the release() at the end has to be reached; the task that
    // throws while holding the lock uses lock() instead.
    co_await lock.acquire();
    trace.push_back(id);
    if (gate)
        co_await *gate;
    trace.push_back(-id);
    lock.release();
}

TEST(MutexJobTest, FreeLockIsTakenAtOnceAndTheSecondCallerWaitsForTheRelease) {
    MutexJob lock;
    // A QCoro task runs from the call up to its first suspension, so taking a free lock is
    // complete before the call returns.
    QCoro::Task<> first = lock.acquire();
    EXPECT_TRUE(first.isReady());
    EXPECT_TRUE(lock.isLocked());

    QCoro::Task<> second = lock.acquire();
    EXPECT_FALSE(second.isReady());
    EXPECT_EQ(lock.waitingCount(), 1);
    // Turning the loop alone must not wake the waiter; only a release may.
    turnEventLoop();
    EXPECT_FALSE(second.isReady());

    lock.release();
    EXPECT_TRUE(lock.isLocked()) << "handed to the waiter, never free in between";
    EXPECT_FALSE(second.isReady()) << "the waiter resumes on a later turn, not inside release()";
    turnEventLoop();
    EXPECT_TRUE(second.isReady());
    EXPECT_TRUE(lock.isLocked());
    lock.release();
    EXPECT_FALSE(lock.isLocked());
}

TEST(MutexJobTest, WaitersGetTheLockOneAfterAnotherInTheOrderTheyAsked) {
    MutexJob lock;
    std::vector<int> trace;
    Gate gate1, gate2, gate3, gate4;
    auto t1 = holdLock(lock, 1, trace, &gate1);
    auto t2 = holdLock(lock, 2, trace, &gate2);
    auto t3 = holdLock(lock, 3, trace, &gate3);
    auto t4 = holdLock(lock, 4, trace, &gate4);
    EXPECT_EQ(trace, (std::vector<int>{1}));
    EXPECT_EQ(lock.waitingCount(), 3);

    // Opening the gate resumes task 1 inline: it writes -1 and releases at once, but 2 enters only
    // when the loop turns.
    gate1.open();
    turnEventLoop();
    EXPECT_EQ(trace, (std::vector<int>{1, -1, 2}));
    gate3.open(); // 3 is not the holder: opening its gate early changes nothing yet
    gate2.open();
    turnEventLoop();
    // Task 3 finds its gate already open, so it enters and leaves in one go, and 4 then stops at
    // its own gate.
    EXPECT_EQ(trace, (std::vector<int>{1, -1, 2, -2, 3, -3, 4}));
    gate4.open();
    turnEventLoop();
    EXPECT_EQ(trace, (std::vector<int>{1, -1, 2, -2, 3, -3, 4, -4}));
    EXPECT_FALSE(lock.isLocked());
    EXPECT_TRUE(t1.isReady() && t2.isReady() && t3.isReady() && t4.isReady());
}

TEST(MutexJobTest, ATaskAskingBetweenReleaseAndWakeUpQueuesBehindTheWokenWaiter) {
    MutexJob lock;
    std::vector<int> trace;
    Gate gate1;
    auto t1 = holdLock(lock, 1, trace, &gate1);
    auto t2 = holdLock(lock, 2, trace);
    gate1.open(); // releases: the lock now belongs to 2, whose resumption is posted
    // The lock must still count as held here; if release() had merely freed it, 3 would enter at
    // once and the trace would read 1, -1, 3.
    auto late = holdLock(lock, 3, trace);
    EXPECT_FALSE(late.isReady());
    turnEventLoop();
    EXPECT_EQ(trace, (std::vector<int>{1, -1, 2, -2, 3, -3}));
    EXPECT_FALSE(lock.isLocked());
}

TEST(MutexJobTest, ReleasingAFreeLockDoesNothing) {
    MutexJob lock;
    EXPECT_NO_THROW(lock.release());
    EXPECT_FALSE(lock.isLocked());
    EXPECT_TRUE(lock.tryAcquire());
    EXPECT_FALSE(lock.tryAcquire());
    lock.release();
    lock.release();
    EXPECT_FALSE(lock.isLocked());
    EXPECT_EQ(lock.waitingCount(), 0);
}

// The guard lives in the coroutine's frame, so the exception destroys it on the way out and the
// lock is released without any code here.
QCoro::Task<> failUnderGuard(MutexJob &lock, std::vector<int> &trace) {
    MutexJob::Guard guard = co_await lock.lock();
    trace.push_back(1);
    co_await Pauses::pause(std::chrono::milliseconds(0));
    throw std::runtime_error("falla");
}

TEST(MutexJobTest, AFailingHolderReleasesThroughItsGuardAndTheNextWaiterRuns) {
    MutexJob lock;
    std::vector<int> trace;
    auto failing = failUnderGuard(lock, trace);
    auto next = holdLock(lock, 2, trace);
    EXPECT_THROW(test::waitTask(std::move(failing)), std::runtime_error);
    QCoro::waitFor(next);
    EXPECT_EQ(trace, (std::vector<int>{1, 2, -2}));
    EXPECT_FALSE(lock.isLocked());
}

// A second task let in during one of the pauses would raise maxInside to 2. The id sets the number
// of pauses (id % 3: none for 3, one for 4, two for 5), so holders keep the lock for uneven
// lengths.
QCoro::Task<> countInside(MutexJob &lock, int id, int &inside, int &maxInside, std::vector<int> &order) {
    MutexJob::Guard guard = co_await lock.lock();
    order.push_back(id);
    ++inside;
    maxInside = std::max(maxInside, inside);
    for (int i = 0; i < id % 3; ++i)
        co_await Pauses::pause(std::chrono::milliseconds(0));
    --inside;
}

TEST(MutexJobTest, ManyTasksNeverOverlapAndKeepTheirOrder) {
    // The scale is static and outlives the test. It is set back to 1 before the ASSERT below,
    // which would leave the test early on failure.
    Pauses::setScaleForTests(0);
    MutexJob lock;
    int inside = 0, maxInside = 0;
    std::vector<int> order;
    std::vector<QCoro::Task<>> tasks;
    for (int id = 0; id < 60; ++id)
        tasks.push_back(countInside(lock, id, inside, maxInside, order));
    for (auto &task : tasks)
        QCoro::waitFor(task);
    Pauses::setScaleForTests(1);
    EXPECT_EQ(maxInside, 1);
    ASSERT_EQ(order.size(), 60u);
    for (int id = 0; id < 60; ++id)
        EXPECT_EQ(order[std::size_t(id)], id);
    EXPECT_FALSE(lock.isLocked());
}

TEST(MutexJobTest, AGuardMovedOrUnlockedReleasesOnce) {
    MutexJob lock;
    MutexJob::Guard guard = QCoro::waitFor(lock.lock());
    EXPECT_TRUE(guard.ownsLock());
    MutexJob::Guard moved = std::move(guard);
    // The source of a move gives up ownership, so of the two guards destroyed at the end of the
    // test at most one could release.
    EXPECT_FALSE(guard.ownsLock());
    auto waiter = lock.acquire();
    moved.unlock();
    moved.unlock();
    turnEventLoop();
    EXPECT_TRUE(waiter.isReady());
    EXPECT_TRUE(lock.isLocked()) << "the waiter holds it; a second unlock did not free it";
    // This waiter took the lock through acquire(), so no guard frees it.
    lock.release();
}

} // namespace
} // namespace corvane
