#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <memory>

namespace corvane {

// The asynchronous lock under which long jobs run one at a time (article passes, exports).
//
// Waiters get the lock strictly in the order in which they asked for it. `release` hands the
// lock straight to the first waiter (the lock never looks free in between, so a task that asks
// after the release queues behind the woken one) and resumes that waiter on a later turn of the
// event loop, not inside `release`. No wake-up is lost: a waiter whose coroutine is destroyed
// before it runs hands the lock on to the next one.
//
// Usage:
//     co_await lock.acquire();
//     try { ...work... } catch (...) { lock.release(); throw; }
//     lock.release();
// or, with the same rules, `auto guard = co_await lock.lock();` (released when the guard goes).
//
// Single-threaded: every call on the thread of one event loop. A lock destroyed while tasks
// wait leaves them waiting for ever.
class MutexJob {
    struct State;

public:
    // Holds the lock from `lock()` until it is destroyed or `unlock` is called.
    class Guard {
    public:
        Guard() = default;
        Guard(Guard &&other) noexcept
            : m_state(std::move(other.m_state)) {}
        Guard &operator=(Guard &&other) noexcept;
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard() { unlock(); }

        bool ownsLock() const { return m_state != nullptr; }
        void unlock();

    private:
        friend class MutexJob;
        explicit Guard(std::shared_ptr<State> state)
            : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    MutexJob();
    ~MutexJob();
    MutexJob(const MutexJob &) = delete;
    MutexJob &operator=(const MutexJob &) = delete;

    // Completes when the caller holds the lock: at once when it is free, else after the
    // holders before it have released it.
    QCoro::Task<> acquire();
    // acquire() with a guard that releases.
    QCoro::Task<Guard> lock();
    // Takes the lock when it is free and nobody waits; never waits.
    bool tryAcquire();
    // Frees the lock, or hands it to the first waiter. On a free lock it does nothing. Any code
    // may release; there is no check that the caller is the holder.
    void release();

    bool isLocked() const;
    int waitingCount() const;

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        bool granted = false; // the lock is this waiter's; its resumption is posted
        bool resumed = false;
        bool alive = true; // false once the waiting coroutine is gone
    };
    struct State {
        bool locked = false;
        std::deque<std::shared_ptr<Waiter>> queue;
        static void release(const std::shared_ptr<State> &state);
    };
    class Enqueue;
    class WaitRecord;

    std::shared_ptr<State> m_state;
};

} // namespace corvane
