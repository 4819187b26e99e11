#pragma once

#include "records/documento_folios_origen.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// What the platform's folio-link lookup of one sale gave. `failed` (no answer, time limit,
// an error status, an unreadable answer, no token to be had) is told apart from `none` (the
// platform answered and holds no link), so a caller never takes a failed lookup for "no link".
struct FolioLookup {
    enum class Kind { found, none, failed };

    Kind kind = Kind::none;
    std::vector<DocumentoFoliosOrigen> folios; // every link of the answer, in order (found)
    QString error;                             // the failure's text (failed)

    // The first link (found only).
    std::optional<DocumentoFoliosOrigen> first() const {
        return folios.empty() ? std::nullopt : std::optional<DocumentoFoliosOrigen>(folios.front());
    }
};

} // namespace corvane
