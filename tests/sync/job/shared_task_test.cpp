/*
 * Covers two ways to run a coroutine that has no single awaiter: SharedTask gives the result or
 * failure of one run to every joiner, and startDetached logs the failure of a task that is left to
 * itself. The tests park coroutines at gates, attach joiners or detach the tasks, open the gates
 * and then turn the event loop, since joiners waiting at the end are resumed by posted calls. The
 * detached test reads the process-wide log history, so it empties it before and after.
 */
#include "sync/job/job_test_support.h"
#include "sync/sync_test_wait.h"

#include "sync/job/shared_task.h"
#include "sync/job/start_detached.h"

#include "core/log/app_logger.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace corvane {
namespace {

using test::Gate;
using test::turnEventLoop;

// The count rises before the gate, as soon as the task is created, so a joiner that started a
// second run would show up as 2.
QCoro::Task<int> passBehind(Gate &gate, int &runs, bool fail = false) {
    ++runs;
    co_await gate;
    if (fail)
        throw std::runtime_error("pase fallido");
    co_return 42;
}

// The handle is taken by value so that the coroutine's frame keeps its own copy of it; `seen` is a
// reference and must outlive the task. The id is packed with the value: joiner 2 receiving 42
// writes 242.
QCoro::Task<> join(SharedTask<int> pass, int id, std::vector<int> &seen) {
    const int value = co_await pass;
    seen.push_back(id * 100 + value);
}

// An exception with another text leaves no id behind, so the comparison of `seen` also checks that
// the message arrived intact.
QCoro::Task<> joinExpectingFailure(SharedTask<int> pass, int id, std::vector<int> &seen) {
    try {
        co_await pass;
    } catch (const std::runtime_error &e) {
        if (std::string(e.what()) == "pase fallido")
            seen.push_back(id);
    }
}

TEST(SharedTaskTest, EveryJoinerGetsTheOneResultInTheOrderTheyJoined) {
    Gate gate;
    int runs = 0;
    SharedTask<int> pass(passBehind(gate, runs));
    EXPECT_TRUE(pass.isValid());
    EXPECT_FALSE(pass.isDone());
    std::vector<int> seen;
    auto a = join(pass, 1, seen);
    auto b = join(pass, 2, seen);
    auto c = join(pass, 3, seen);
    gate.open();
    // open() resumes the pass inline, so it is finished before the loop has turned even once.
    EXPECT_TRUE(pass.isDone());
    EXPECT_TRUE(seen.empty()) << "joiners resume on a later turn of the event loop";
    turnEventLoop();
    EXPECT_EQ(seen, (std::vector<int>{142, 242, 342}));
    EXPECT_EQ(runs, 1);

    auto late = join(pass, 4, seen); // after the end: at once
    EXPECT_TRUE(late.isReady());
    EXPECT_EQ(seen.back(), 442);
    EXPECT_EQ(QCoro::waitFor(pass.wait()), 42);
}

TEST(SharedTaskTest, AFailureReachesEveryJoiner) {
    Gate gate;
    int runs = 0;
    SharedTask<int> pass(passBehind(gate, runs, true));
    std::vector<int> seen;
    auto a = joinExpectingFailure(pass, 1, seen);
    auto b = joinExpectingFailure(pass, 2, seen);
    gate.open();
    turnEventLoop();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    // The failure is kept, not consumed by the first joiners: one that arrives after the end gets
    // it without a turn of the loop.
    auto late = joinExpectingFailure(pass, 3, seen);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_THROW(test::waitTask(pass.wait()), std::runtime_error);
}

QCoro::Task<> voidPass(Gate &gate, int &runs) {
    ++runs;
    co_await gate;
}

TEST(SharedTaskTest, VoidTasksAndCopiesShareOneRun) {
    Gate gate;
    int runs = 0;
    SharedTask<> pass(voidPass(gate, runs));
    // A copy refers to the same run, so waiting on it also finishes the original.
    SharedTask<> copy = pass;
    EXPECT_TRUE(copy.isSameAs(pass));
    auto waiting = copy.wait();
    gate.open();
    QCoro::waitFor(waiting);
    EXPECT_TRUE(pass.isDone());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(SharedTask<>().isValid());
}

// The flag picks the exception type, and the type decides whether the log entry is an error or
// mere information.
QCoro::Task<int> failLater(Gate &gate, bool cancelled) {
    co_await gate;
    if (cancelled)
        throw CancelledSyncException(QStringLiteral("Sync cancelada por el usuario"));
    throw std::runtime_error("se perdió la conexión");
}

QCoro::Task<> succeedLater(Gate &gate) {
    co_await gate;
}

TEST(StartDetachedTest, AFailureOfATaskNobodyAwaitsIsLoggedNotLost) {
    AppLogger::instance().setConsoleEnabled(false);
    AppLogger::instance().clearHistory();
    // The gates hold the tasks back so that they fail after startDetached() has returned, not
    // inside the call.
    Gate failing, cancelled, fine;
    startDetached(failLater(failing, false), QStringLiteral("DesktopVentasSyncService"),
                  QStringLiteral("DESKTOP_SYNC_SALES"));
    startDetached(failLater(cancelled, true), QStringLiteral("DesktopSyncService"),
                  QStringLiteral("DESKTOP_SYNC_ARTICLE"));
    startDetached(succeedLater(fine), QStringLiteral("DesktopSyncService"));
    failing.open();
    cancelled.open();
    fine.open();
    turnEventLoop();

    const auto sales = AppLogger::instance().historyForKey(QStringLiteral("DESKTOP_SYNC_SALES"));
    ASSERT_EQ(sales.size(), 1);
    EXPECT_EQ(sales[0].level, LogLevel::error);
    EXPECT_EQ(sales[0].message, QStringLiteral("Error no controlado en tarea: Exception: se perdió la conexión"));
    const auto articles = AppLogger::instance().historyForKey(QStringLiteral("DESKTOP_SYNC_ARTICLE"));
    ASSERT_EQ(articles.size(), 1);
    EXPECT_EQ(articles[0].level, LogLevel::info);
    EXPECT_EQ(articles[0].message, QStringLiteral("Tarea cancelada"));
    // The log gives a fixed text for a cancellation; the reason carried by the exception stays out
    // of it.
    EXPECT_FALSE(articles[0].exception.contains(QStringLiteral("por el usuario")));
    // Two entries for three tasks: the one that succeeds logs nothing.
    EXPECT_EQ(AppLogger::instance().history().size(), 2u);
    AppLogger::instance().clearHistory();
}

} // namespace
} // namespace corvane
