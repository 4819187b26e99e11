/*
 * Turns a set cancellation flag into an exception that carries the token's reason.
 */
#include "sync/job/cancellation_token.h"

#include "sync/job/cancelled_sync_exception.h"

namespace corvane {

void CancellationToken::throwIfCancelled() const {
    if (m_cancelled)
        throw CancelledSyncException(m_reason);
}

} // namespace corvane
