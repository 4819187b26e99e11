/*
 * Turns a captured exception into log text, or tells whether it is a cancellation, by rethrowing
 * it and letting the catch clauses sort it by type.
 */
#include "sync/articles/sync_failure_text.h"

#include "core/helpers/failure.h"
#include "core/json/json.h"
#include "erp/velnor_error.h"
#include "sync/job/cancelled_sync_exception.h"
#include "sync/job/exception_text.h"

namespace corvane {

// A null pointer gives an empty text, because std::rethrow_exception needs a real exception. The
// first matching handler wins, so the specific types must stay ahead of std::exception:
// CancelledSyncException derives from it.
QString syncFailureText(std::exception_ptr failure) {
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledSyncException &cancelled) {
        return exceptionText(cancelled);
    } catch (const Failure &own) {
        return own.text();
    } catch (const VelnorException &erp) {
        return erp.text();
    } catch (const JsonReadError &json) {
        return QStringLiteral("Exception: ") + json.text();
    } catch (const std::exception &other) {
        return exceptionText(other);
    } catch (...) {
        return exceptionText(std::current_exception());
    }
}

bool isCancellation(std::exception_ptr failure) {
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledSyncException &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace corvane
