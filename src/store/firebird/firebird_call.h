#pragma once

#include "store/firebird/firebird_sql.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace corvane {

// Hands work from a Firebird worker thread back to the thread that owns a store. After
// close() nothing more is delivered, so a worker that finishes late never touches a store
// that is gone.
class FirebirdRelay {
public:
    FirebirdRelay();
    ~FirebirdRelay();
    FirebirdRelay(const FirebirdRelay &) = delete;
    FirebirdRelay &operator=(const FirebirdRelay &) = delete;

    // Any thread: run `fn` on the owning thread's event loop (dropped after close()).
    void post(std::function<void()> fn);
    // Owning thread only.
    void close();
    // The owning-thread object that timers and deliveries are tied to (null after close()).
    QObject *context() const { return m_target; }

private:
    std::mutex m_mutex;
    QObject *m_target;
};

// One request to a worker, shared by the job (worker thread) and its awaiter (owning thread).
// The worker moves it from queued to running to finished; a time limit or an abandoned
// worker moves a queued request to cancelled, so that the worker skips it.
class FirebirdCall {
public:
    enum Phase : int { queued, running, finished, cancelled };

    // Worker thread: claim the request; false when it was cancelled meanwhile.
    bool begin() {
        int expected = queued;
        return m_phase.compare_exchange_strong(expected, running);
    }
    void markFinished() { m_phase.store(finished); }
    // Owning thread: cancel a request that has not started; false when it has.
    bool cancelIfQueued() {
        int expected = queued;
        return m_phase.compare_exchange_strong(expected, cancelled);
    }
    Phase phase() const { return Phase(m_phase.load()); }
    // Owning thread: the awaiter gave up on a running request; the worker then rolls its
    // transaction back instead of committing it. Any thread may ask.
    void abandon() { m_abandoned.store(true); }
    bool abandoned() const { return m_abandoned.load(); }

    // Owning thread: the first outcome wins; the awaiter resumes at once.
    void complete(FirebirdOutcome outcome);
    bool isComplete() const { return m_outcome.has_value(); }

    // Trivially destructible on purpose: the awaiting coroutine keeps the call alive in a
    // local, so a compiler that destroys an awaiter temporary twice (g++ 12) does no harm.
    struct Awaiter {
        FirebirdCall *call;
        bool await_ready() const noexcept { return call->isComplete(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { call->m_waiter = handle; }
        FirebirdOutcome await_resume() { return std::move(*call->m_outcome); }
    };

private:
    std::atomic<int> m_phase{queued};
    std::atomic<bool> m_abandoned{false};
    std::optional<FirebirdOutcome> m_outcome;
    std::coroutine_handle<> m_waiter;
};

} // namespace corvane
