#pragma once

#include "sync/job/cancellation_token.h"
#include "sync/job/shared_task.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace corvane {

// The passes an owner has running at once, each with its cancellation token, so that a
// shutdown can cancel every one of them and wait for their ends. Lives on the event loop's
// thread; keep it where the passes can reach it after the owner is gone (a shared state).
class RunningPasses {
public:
    // Takes over a started pass and follows it to its end; the handle to await it.
    SharedTask<> add(QCoro::Task<> pass, std::shared_ptr<CancellationToken> token);
    // Cancels the token of every pass that still runs.
    void cancelAll();
    // Completes when no pass runs any more (passes added while it waits included). Never throws.
    QCoro::Task<> waitAll();
    // How many passes still run.
    int count() const;

private:
    struct Entry {
        SharedTask<> pass;
        std::shared_ptr<CancellationToken> token;
    };
    void prune();
    std::vector<Entry> m_entries;
};

} // namespace corvane
