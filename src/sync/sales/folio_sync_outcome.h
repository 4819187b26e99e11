#pragma once

#include <QString>

namespace corvane {

// What the one-sale sync of the sales page did with the sale of a folio.
enum class FolioSyncKind {
    registered,             // posted to the ERP now; its link is stored
    cancellationRegistered, // a registered sale that the platform cancelled: cancelled in the ERP
    alreadyLinked,          // the sale has its ERP document already (link found); nothing posted
    skipped,                // nothing to do, or the sync could not begin (see the text)
    held,                   // its registration has an unknown outcome: held until a person checks the ERP
    failed,                 // the push or a look-up failed (see the text)
};

struct FolioSyncOutcome {
    FolioSyncKind kind = FolioSyncKind::failed;
    // Why, for every kind but registered and cancellationRegistered (Spanish).
    QString text;
    // The ERP folio of the sale's link, when one is known.
    QString erpFolio;

    bool operator==(const FolioSyncOutcome &) const = default;
};

} // namespace corvane
