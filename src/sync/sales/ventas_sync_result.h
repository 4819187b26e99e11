#pragma once

#include <QString>

#include <optional>

namespace corvane {

// The result of a desktop sales pass. `error` is none on success, else the text the sales
// screen shows after "Error en sincronización: "; `syncedCount` is the number of sales fetched
// from the platform (0 on every failure); `heldCount` is the number of sales that the store's
// registration journal holds after the pass (HeldSales: they wait for a person's check).
struct VentasSyncResult {
    std::optional<QString> error{};
    bool success = false;
    int syncedCount = 0;
    int heldCount = 0;
};

} // namespace corvane
