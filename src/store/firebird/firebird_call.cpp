/*
 * Carries results from a worker to the owning thread: the relay queues functions on a QObject's
 * event loop, and a call keeps its outcome and resumes its awaiter.
 */
#include "store/firebird/firebird_call.h"

#include <utility>

namespace corvane {

FirebirdRelay::FirebirdRelay()
    : m_target(new QObject) {}

FirebirdRelay::~FirebirdRelay() {
    close();
}

void FirebirdRelay::post(std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    if (!m_target)
        return;
    QMetaObject::invokeMethod(m_target, std::move(fn), Qt::QueuedConnection);
}

void FirebirdRelay::close() {
    QObject *target = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // Cleared under the lock, so post() sees a live target or null; a second close() deletes
        // null.
        target = std::exchange(m_target, nullptr);
    }
    // Deleting the object drops the deliveries still queued for it.
    delete target;
}

void FirebirdCall::complete(FirebirdOutcome outcome) {
    if (m_outcome)
        return;
    m_outcome = std::move(outcome);
    if (auto waiter = std::exchange(m_waiter, {}))
        waiter.resume();
}

} // namespace corvane
