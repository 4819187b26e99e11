#include "core/power/keep_awake.h"

#include <windows.h>

namespace corvane {

namespace {

// The display stays on while the thread's execution state asks for it.
class ExecutionStateKeepAwake : public KeepAwake {
public:
    QCoro::Task<bool> hold(QString) override {
        m_held = SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED) != 0;
        co_return m_held;
    }
    QCoro::Task<void> release() override {
        if (m_held)
            SetThreadExecutionState(ES_CONTINUOUS);
        m_held = false;
        co_return;
    }
    bool isHeld() const override { return m_held; }

private:
    bool m_held = false;
};

} // namespace

std::unique_ptr<KeepAwake> KeepAwake::makeForPlatform() {
    return std::make_unique<ExecutionStateKeepAwake>();
}

} // namespace corvane
