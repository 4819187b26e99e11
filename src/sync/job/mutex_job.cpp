#include "sync/job/mutex_job.h"

#include "sync/job/event_loop_post.h"

#include <algorithm>

namespace corvane {

// Puts the acquiring coroutine in the queue; by the time it resumes the lock is its own.
// Copyable (g++ 12 copies awaiters); the clean-up lives in WaitRecord.
class MutexJob::Enqueue {
public:
    Enqueue(std::shared_ptr<State> state, std::shared_ptr<Waiter> waiter)
        : m_state(std::move(state))
        , m_waiter(std::move(waiter)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        m_waiter->handle = handle;
        m_state->queue.push_back(m_waiter);
    }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<State> m_state;
    std::shared_ptr<Waiter> m_waiter;
};

// Lives in the acquiring coroutine's frame: when that coroutine is destroyed before it ran,
// it leaves the queue, or passes on the lock that was already handed to it.
class MutexJob::WaitRecord {
public:
    WaitRecord(std::shared_ptr<State> state, std::shared_ptr<Waiter> waiter)
        : m_state(std::move(state))
        , m_waiter(std::move(waiter)) {}
    WaitRecord(const WaitRecord &) = delete;
    WaitRecord &operator=(const WaitRecord &) = delete;
    ~WaitRecord() {
        if (m_waiter->resumed)
            return;
        m_waiter->alive = false;
        if (m_waiter->granted) {
            State::release(m_state);
        } else {
            auto &queue = m_state->queue;
            queue.erase(std::remove(queue.begin(), queue.end(), m_waiter), queue.end());
        }
    }

private:
    std::shared_ptr<State> m_state;
    std::shared_ptr<Waiter> m_waiter;
};

void MutexJob::State::release(const std::shared_ptr<State> &state) {
    if (!state->locked)
        return;
    if (state->queue.empty()) {
        state->locked = false;
        return;
    }
    // Hand over: the lock stays taken and now belongs to the first waiter.
    std::shared_ptr<Waiter> next = state->queue.front();
    state->queue.pop_front();
    next->granted = true;
    postToEventLoop([next] {
        if (!next->alive || next->resumed)
            return;
        next->resumed = true;
        next->handle.resume();
    });
}

MutexJob::Guard &MutexJob::Guard::operator=(Guard &&other) noexcept {
    if (this != &other) {
        unlock();
        m_state = std::move(other.m_state);
    }
    return *this;
}

void MutexJob::Guard::unlock() {
    if (m_state) {
        std::shared_ptr<State> state = std::move(m_state);
        m_state.reset();
        State::release(state);
    }
}

MutexJob::MutexJob()
    : m_state(std::make_shared<State>()) {}

MutexJob::~MutexJob() = default;

QCoro::Task<> MutexJob::acquire() {
    if (!m_state->locked) {
        m_state->locked = true;
        co_return;
    }
    std::shared_ptr<State> state = m_state;
    auto waiter = std::make_shared<Waiter>();
    const WaitRecord record(state, waiter);
    co_await Enqueue(state, waiter);
}

QCoro::Task<MutexJob::Guard> MutexJob::lock() {
    std::shared_ptr<State> state = m_state;
    co_await acquire();
    co_return Guard(std::move(state));
}

bool MutexJob::tryAcquire() {
    if (m_state->locked)
        return false;
    m_state->locked = true;
    return true;
}

void MutexJob::release() {
    State::release(m_state);
}

bool MutexJob::isLocked() const {
    return m_state->locked;
}

int MutexJob::waitingCount() const {
    return int(m_state->queue.size());
}

} // namespace corvane
