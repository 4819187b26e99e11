/*
 * Logs how an unawaited task failed, rethrowing the stored exception to separate a cancellation
 * from a real error.
 */
#include "sync/job/start_detached.h"

namespace corvane::detail {

void logDetachedFailure(std::exception_ptr error, const QString &title, const QString &key) {
    try {
        // Needs a non-null pointer, which awaitAndLog ensures by passing the exception it is just
        // handling.
        std::rethrow_exception(error);
    } catch (const CancelledSyncException &cancelled) {
        AppLogger::instance().log(LogLevel::info, QStringLiteral("Tarea cancelada"), title, key,
                                  exceptionText(cancelled));
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        AppLogger::instance().log(LogLevel::error, QStringLiteral("Error no controlado en tarea: ") + text, title, key,
                                  text);
    }
}

} // namespace corvane::detail
