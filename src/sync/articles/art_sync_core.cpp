#include "sync/articles/art_sync_core.h"

#include "core/settings/utils_api_service.h"
#include "erp/api_velnor_service.h"
#include "platform/corvane_api_service.h"
#include "sync/articles/art_sync_pass.h"
#include "sync/articles/art_sync_profile.h"
#include "sync/session/sync_session.h"

namespace corvane {

namespace {

struct CoreState {
    CorvaneErpBd *sqlite = nullptr;
    std::shared_ptr<ApiVelnorService> erp;
    std::shared_ptr<CorvaneApiService> platform;
    // The session the clients were built for.
    std::optional<SessionKey> key;
};

CoreState &state() {
    static CoreState *core = new CoreState;
    return *core;
}

} // namespace

CorvaneErpBd *ArtSyncCore::sqliteDB() {
    return state().sqlite;
}

void ArtSyncCore::setSqliteDB(CorvaneErpBd *db) {
    state().sqlite = db;
}

std::shared_ptr<ApiVelnorService> ArtSyncCore::cachedErpService() {
    return state().erp;
}

std::shared_ptr<CorvaneApiService> ArtSyncCore::cachedPlatformService() {
    return state().platform;
}

void ArtSyncCore::resetForTests() {
    state().sqlite = nullptr;
    state().erp.reset();
    state().platform.reset();
    state().key.reset();
}

QCoro::Task<> ArtSyncCore::performSync(bool forced, std::shared_ptr<CancellationToken> token) {
    // Clients of another session (an earlier sign-in, branch or platform address) are not reused.
    const SessionKey session = SessionKey::current();
    if (state().key != session) {
        state().erp.reset();
        state().platform.reset();
        state().key = session;
    }
    ArtSyncPassEnv env;
    env.profile = &ArtSyncProfile::mobile();
    env.sqliteDB = state().sqlite;
    env.firebirdAllowed = false;
    env.erpService = [](const QList<Configuracion> &rows) {
        if (!state().erp)
            state().erp =
                std::make_shared<ApiVelnorService>(UtilsApiService::convertConfiguracionToConfigList(rows), rows);
        return state().erp;
    };
    env.platformService = [] {
        if (!state().platform)
            state().platform = std::make_shared<CorvaneApiService>(nullptr, state().sqlite);
        return state().platform;
    };
    env.reportMissingStore = [] {
        AppLogger::instance().log(LogLevel::error, QStringLiteral("Base de datos no inicializada (ArtSyncCore)"),
                                  QStringLiteral("ArtSyncCore"), QStringLiteral("MOBILE_SYNC_ARTICULOS"));
    };
    co_await ArtSyncPass::run(std::move(env), forced, std::move(token));
}

} // namespace corvane
