#pragma once

#include <QString>

#include <exception>

namespace corvane {

// The end of a run whose cancellation token was cancelled. Callers treat it as a clean
// cancellation, not as a failure: catch it by type before any catch-all and rethrow it
// where the run is not over yet.
class CancelledSyncException : public std::exception {
public:
    explicit CancelledSyncException(QString reason)
        : m_reason(std::move(reason)) {}

    // The reason of the token that raised it ("Sync cancelada por el usuario", ...).
    const QString &reason() const noexcept { return m_reason; }
    // The generic description of the type, never the reason.
    const char *what() const noexcept override { return "CancelledSyncException"; }

private:
    QString m_reason;
};

} // namespace corvane
