#pragma once

#include "sync/job/pass_outcome.h"

#include <QString>

#include <optional>

namespace corvane {

// The result of a desktop sales pass. `error` is none on success, else the text the sales
// screen shows after "Error en sincronización: "; `syncedCount` is the number of sales fetched
// from the platform (0 on every failure); `heldCount` is the number of sales that the store's
// registration journal holds after the pass (HeldSales: they wait for a person's check). `kind`
// tells how the pass ended: completed (error none), skipped (refused before it began: another
// pass runs, no user, no store), cancelled or failed.
struct VentasSyncResult {
    std::optional<QString> error{};
    bool success = false;
    int syncedCount = 0;
    int heldCount = 0;
    PassOutcomeKind kind = PassOutcomeKind::failed;

    // The outcome form of the result.
    PassOutcome outcome() const { return PassOutcome{kind, error.value_or(QString())}; }
};

} // namespace corvane
