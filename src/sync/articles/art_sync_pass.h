#pragma once

#include "core/settings/configuracion.h"
#include "sync/articles/art_sync_profile.h"
#include "sync/job/cancellation_token.h"
#include "sync/job/pass_outcome.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane {

class ApiVelnorService;
class CorvaneApiService;
class CorvaneErpBd;
class FirebirdBD;

// What an article pass takes from the engine that runs it.
struct ArtSyncPassEnv {
    const ArtSyncProfile *profile = &ArtSyncProfile::desktop();
    // The store handles (never owned). The background pass has only the SQLite one.
    FirebirdBD *firebirdDB = nullptr;
    CorvaneErpBd *sqliteDB = nullptr;
    // True when the setting useSyncService may select the Firebird store (desktop).
    bool firebirdAllowed = true;
    // The engine's cached ERP facade, or a new one built from the settings rows (and cached).
    std::function<std::shared_ptr<ApiVelnorService>(const QList<Configuracion> &rows)> erpService;
    // The engine's cached platform service, or a new one (and cached).
    std::function<std::shared_ptr<CorvaneApiService>()> platformService;
    // Reports a missing store handle.
    std::function<void()> reportMissingStore;
};

// One complete article pass: categories, tags, ERP article pages (packages last), deleted
// articles, the price-and-stock push of changed articles, the last sync date and the summary.
class ArtSyncPass {
public:
    static constexpr int kPageSize = 100;
    // A page of articles or deleted articles that fails this many times in a row is given up.
    static constexpr int kMaxPageAttempts = 5;
    // No phase reads more pages than this.
    static constexpr int kMaxPages = 100000;
    static constexpr std::chrono::milliseconds kFailedPagePause{10};
    static constexpr std::chrono::milliseconds kSummaryDelay{500};

    // Gives the outcome of a completed, skipped or failed pass (failures are logged, the text
    // says why a pass was skipped or failed); ends with CancelledSyncException when the token
    // was cancelled. `forced` lets a pass started by hand run with "SYNC_ARTICULOS" off.
    static QCoro::Task<PassOutcome> run(ArtSyncPassEnv env, bool forced, std::shared_ptr<CancellationToken> token);

    // The local time as the preference lastSyncDate keeps it ("2024-03-05T14:07:09.123").
    static QString lastSyncDateText(const QDateTime &time);
};

} // namespace corvane
