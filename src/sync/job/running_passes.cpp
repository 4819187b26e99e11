/*
 * Tracks unfinished passes in a list that is swept by polling isDone, not by callbacks from the
 * passes.
 */
#include "sync/job/running_passes.h"

#include <algorithm>

namespace corvane {

SharedTask<> RunningPasses::add(QCoro::Task<> pass, std::shared_ptr<CancellationToken> token) {
    prune();
    SharedTask<> shared(std::move(pass));
    if (!shared.isDone())
        m_entries.push_back(Entry{shared, std::move(token)});
    return shared;
}

void RunningPasses::cancelAll() {
    for (const Entry &entry : m_entries)
        if (entry.token && !entry.pass.isDone())
            entry.token->cancel();
}

QCoro::Task<> RunningPasses::waitAll() {
    prune();
    while (!m_entries.empty()) {
        // A copy, because an add or a prune during the wait may move or erase the front entry.
        const SharedTask<> pass = m_entries.front().pass;
        try {
            co_await pass;
        } catch (...) {
            // The pass's own awaiter deals with how it ended; here only its end counts.
        }
        // The pass just awaited is done, so this drops it and the loop moves on to another entry.
        prune();
    }
}

int RunningPasses::count() const {
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry &e) { return !e.pass.isDone(); }));
}

void RunningPasses::prune() {
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry &e) { return e.pass.isDone(); }),
                    m_entries.end());
}

} // namespace corvane
