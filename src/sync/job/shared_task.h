#pragma once

#include "sync/job/event_loop_post.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvane {

// A task that any number of awaiters can wait on ("join the pass in flight"). A QCoro::Task
// can be awaited once; a SharedTask starts the task at once, keeps its result or its exception,
// and gives every awaiter a copy of the result or rethrows the exception to each of them. An
// awaiter that comes after the end gets the result at once; the ones that waited are resumed
// in the order they began to wait, on a later turn of the event loop. Copies share one task.
//
// T must be copyable (or void).
//
//     if (!m_pass.isValid() || m_pass.isDone())
//         m_pass = SharedTask<Result>(runPass());
//     SharedTask<Result> pass = m_pass; // keep it alive across the wait
//     Result r = co_await pass;
template <typename T = void> class SharedTask {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

    struct State {
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    // Copyable (g++ 12 copies awaiters). QCoro never destroys a suspended coroutine (a dropped
    // task lets it run to its end), so a waiting coroutine is always there to be resumed.
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state)
            : m_state(std::move(state)) {}
        bool await_ready() const noexcept { return m_state->done; }
        void await_suspend(std::coroutine_handle<> handle) { m_state->waiters.push_back(handle); }
        T await_resume() const {
            if (m_state->error)
                std::rethrow_exception(m_state->error);
            if constexpr (!std::is_void_v<T>)
                return *m_state->value;
        }

    private:
        std::shared_ptr<State> m_state;
    };

    // An empty handle: not valid, nothing to wait on.
    SharedTask() = default;
    // Takes over a task (already started, as QCoro tasks are) and follows it to its end.
    explicit SharedTask(QCoro::Task<T> task)
        : m_state(std::make_shared<State>()) {
        follow(m_state, std::move(task));
    }

    bool isValid() const { return m_state != nullptr; }
    bool isDone() const { return m_state && m_state->done; }
    bool isSameAs(const SharedTask &other) const { return m_state == other.m_state; }

    // Requires isValid().
    Awaiter operator co_await() const { return Awaiter(m_state); }
    // The same as a task of its own (for QCoro::waitFor or to hand on).
    QCoro::Task<T> wait() const {
        std::shared_ptr<State> state = m_state;
        if constexpr (std::is_void_v<T>) {
            co_await Awaiter(state);
        } else {
            T result = co_await Awaiter(state);
            co_return result;
        }
    }

private:
    // Detached: the returned task is dropped and the coroutine frees itself at its end.
    static QCoro::Task<> follow(std::shared_ptr<State> state, QCoro::Task<T> task) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                state->value.emplace(true);
            } else {
                T result = co_await std::move(task);
                state->value.emplace(std::move(result));
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        std::vector<std::coroutine_handle<>> waiters = std::move(state->waiters);
        state->waiters.clear();
        if (!waiters.empty()) {
            postToEventLoop([waiters = std::move(waiters)] {
                for (std::coroutine_handle<> waiter : waiters)
                    waiter.resume();
            });
        }
    }

    std::shared_ptr<State> m_state;
};

} // namespace corvane
