/*
 * Maps each outcome kind to a fixed lowercase word, with "?" for a value outside the enumerators.
 */
#include "sync/job/pass_outcome.h"

namespace corvane {

const char *passOutcomeKindName(PassOutcomeKind kind) {
    switch (kind) {
    case PassOutcomeKind::completed:
        return "completed";
    case PassOutcomeKind::cancelled:
        return "cancelled";
    case PassOutcomeKind::skipped:
        return "skipped";
    case PassOutcomeKind::failed:
        return "failed";
    }
    return "?";
}

} // namespace corvane
