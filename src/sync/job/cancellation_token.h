#pragma once

#include <QString>

namespace corvane {

// The cancellation request of one run: a reason given at creation and a flag that `cancel`
// sets and nothing clears. The run tests it at its checkpoints, between steps; whoever wants
// the run to stop calls `cancel` (share the token, e.g. through a std::shared_ptr). A new run
// needs a new token. Lives on the event loop's thread; no atomics.
class CancellationToken {
public:
    explicit CancellationToken(QString reason)
        : m_reason(std::move(reason)) {}

    const QString &reason() const { return m_reason; }
    bool isCancelled() const { return m_cancelled; }

    // Sets the flag; a second call changes nothing.
    void cancel() { m_cancelled = true; }
    // Throws CancelledSyncException with the reason when the flag is set; otherwise returns.
    void throwIfCancelled() const;

private:
    QString m_reason;
    bool m_cancelled = false;
};

} // namespace corvane
