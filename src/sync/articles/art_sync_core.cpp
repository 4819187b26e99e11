#include "sync/articles/art_sync_core.h"

#include "core/log/app_logger.h"
#include "core/settings/utils_api_service.h"
#include "erp/api_velnor_service.h"
#include "platform/corvane_api_service.h"
#include "sync/articles/art_sync_pass.h"
#include "sync/articles/art_sync_profile.h"
#include "sync/job/running_passes.h"
#include "sync/session/sync_session.h"

#include <QObject>

namespace corvane {

// Everything a pass needs; passes hold it, never the object, so one that goes away leaves no
// pass with a dangling pointer.
struct ArtSyncCore::State {
    std::shared_ptr<CorvaneErpBd> sqlite;
    std::shared_ptr<ApiVelnorService> erp;
    std::shared_ptr<CorvaneApiService> platform;
    // The database the platform client was made with (it keeps a plain pointer to it).
    std::weak_ptr<CorvaneErpBd> platformStore;
    // The session the clients were built for.
    std::optional<SessionKey> key;
    RunningPasses running;
    QMetaObject::Connection sessionLink;
    bool shutDown = false;
};

namespace {

using State = ArtSyncCore::State;

void dropClients(State &s) {
    s.erp.reset();
    s.platform.reset();
    s.platformStore.reset();
    s.key.reset();
}

QCoro::Task<> runPass(std::shared_ptr<State> s, bool forced, std::shared_ptr<CancellationToken> token) {
    // The pass keeps the database it began with alive to its end.
    const std::shared_ptr<CorvaneErpBd> sqlite = s->sqlite;
    // Clients of another session (an earlier sign-in, branch or platform address) are not reused.
    const SessionKey session = SessionKey::current();
    if (s->key != session) {
        dropClients(*s);
        s->key = session;
    }
    if (s->platform && s->platformStore.lock() != sqlite) {
        s->platform.reset();
        s->platformStore.reset();
    }
    ArtSyncPassEnv env;
    env.profile = &ArtSyncProfile::mobile();
    env.sqliteDB = sqlite.get();
    env.firebirdAllowed = false;
    env.erpService = [s](const QList<Configuracion> &rows) {
        if (!s->erp)
            s->erp = std::make_shared<ApiVelnorService>(UtilsApiService::convertConfiguracionToConfigList(rows), rows);
        return s->erp;
    };
    env.platformService = [s, sqlite] {
        if (!s->platform) {
            s->platform = std::make_shared<CorvaneApiService>(nullptr, sqlite.get());
            s->platformStore = sqlite;
        }
        return s->platform;
    };
    env.reportMissingStore = [] {
        AppLogger::instance().log(LogLevel::error, QStringLiteral("Base de datos no inicializada (ArtSyncCore)"),
                                  QStringLiteral("ArtSyncCore"), QStringLiteral("MOBILE_SYNC_ARTICULOS"));
    };
    co_await ArtSyncPass::run(std::move(env), forced, std::move(token));
}

} // namespace

ArtSyncCore::ArtSyncCore(SyncSession &session, std::shared_ptr<CorvaneErpBd> sqliteDB)
    : m_state(std::make_shared<State>()) {
    m_state->sqlite = std::move(sqliteDB);
    std::weak_ptr<State> weak = m_state;
    m_state->sessionLink = QObject::connect(&session, &SyncSession::sessionChanged, [weak] {
        if (const std::shared_ptr<State> s = weak.lock())
            dropClients(*s);
    });
}

ArtSyncCore::~ArtSyncCore() {
    QObject::disconnect(m_state->sessionLink);
    m_state->shutDown = true;
    m_state->running.cancelAll();
}

std::shared_ptr<CorvaneErpBd> ArtSyncCore::sqliteDB() const {
    return m_state->sqlite;
}

void ArtSyncCore::setSqliteDB(std::shared_ptr<CorvaneErpBd> db) {
    m_state->sqlite = std::move(db);
}

QCoro::Task<> ArtSyncCore::performSync(bool forced, std::shared_ptr<CancellationToken> token) {
    std::shared_ptr<State> s = m_state;
    if (s->shutDown && token)
        token->cancel();
    SharedTask<> pass = s->running.add(runPass(s, forced, token), token);
    // A shutdown asked for while the pass ran up to its first wait found it not yet listed.
    if (s->shutDown && token)
        token->cancel();
    co_await pass;
}

QCoro::Task<> ArtSyncCore::shutdown() {
    std::shared_ptr<State> s = m_state;
    s->shutDown = true;
    s->running.cancelAll();
    co_await s->running.waitAll();
}

int ArtSyncCore::runningPasses() const {
    return m_state->running.count();
}

std::shared_ptr<ApiVelnorService> ArtSyncCore::cachedErpService() const {
    return m_state->erp;
}

std::shared_ptr<CorvaneApiService> ArtSyncCore::cachedPlatformService() const {
    return m_state->platform;
}

} // namespace corvane
