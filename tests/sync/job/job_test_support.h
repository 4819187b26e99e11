#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <coroutine>
#include <vector>

namespace corvane::test {

// Lets the event loop run the calls posted so far (and the ones they post, a few rounds deep).
inline void turnEventLoop(int rounds = 3) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A door that coroutines wait at until the test opens it (resumed inline, in order).
class Gate {
public:
    struct Awaiter {
        Gate &gate;
        bool await_ready() const noexcept { return gate.m_open; }
        void await_suspend(std::coroutine_handle<> handle) { gate.m_waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{*this}; }
    void open() {
        m_open = true;
        std::vector<std::coroutine_handle<>> waiting;
        waiting.swap(m_waiting);
        for (auto handle : waiting)
            handle.resume();
    }
    int waitingCount() const { return int(m_waiting.size()); }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};

} // namespace corvane::test
