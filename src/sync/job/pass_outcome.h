#pragma once

#include <QString>

namespace corvane {

// How a pass of an engine ended. A failed pass is never "completed".
enum class PassOutcomeKind { completed, cancelled, skipped, failed };

// The outcome of one pass, as every caller of the pass gets it (the one that started it and
// those that joined it): its kind and, unless it completed, the text that says why.
struct PassOutcome {
    PassOutcomeKind kind = PassOutcomeKind::completed;
    QString text;

    static PassOutcome completed() { return PassOutcome{PassOutcomeKind::completed, QString()}; }
    static PassOutcome cancelled(QString why) { return PassOutcome{PassOutcomeKind::cancelled, std::move(why)}; }
    static PassOutcome skipped(QString why) { return PassOutcome{PassOutcomeKind::skipped, std::move(why)}; }
    static PassOutcome failed(QString why) { return PassOutcome{PassOutcomeKind::failed, std::move(why)}; }

    bool isCompleted() const { return kind == PassOutcomeKind::completed; }
    bool operator==(const PassOutcome &) const = default;
};

// "completed", "cancelled", "skipped" or "failed" (test output and log keys).
const char *passOutcomeKindName(PassOutcomeKind kind);

} // namespace corvane
