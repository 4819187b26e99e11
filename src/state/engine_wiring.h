#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace corvane {

class CorvaneErpBd;
class DesktopArtSyncService;
class DesktopVentasSyncService;
class FirebirdBD;
class SyncSession;

// The one place where the application state reaches the article and sales engines. It owns
// the signed-in session object and both engines (made when the stores are first handed over),
// hands them the stores, starts their periodic passes and shuts them down at the end. Tests
// replace it with a recorder.
class EngineWiring {
public:
    EngineWiring();
    virtual ~EngineWiring();
    EngineWiring(const EngineWiring &) = delete;
    EngineWiring &operator=(const EngineWiring &) = delete;

    // Both engines take both store handles (sales first, then articles).
    virtual void handStores(std::shared_ptr<FirebirdBD> firebird, std::shared_ptr<CorvaneErpBd> sqlite);
    virtual void startSalesPeriodic();
    // Without the activation flag: the user's choice (autoSyncArticulos) is not written.
    virtual void startArticlesPeriodic();
    // Stops both engines' timers; an article pass that runs goes on to its end unawaited.
    virtual void stopPeriodic();
    // Before the stores close: stops both engines' timers, cancels and awaits what runs.
    virtual QCoro::Task<void> release();

    // The session whose change (sign-in, sign-out, branch, platform address) rebuilds every
    // session-scoped client of the engines.
    SyncSession &session() { return *m_session; }
    // The engines, or none before the stores were handed over.
    DesktopArtSyncService *articles() { return m_articles.get(); }
    DesktopVentasSyncService *sales() { return m_sales.get(); }

private:
    std::unique_ptr<SyncSession> m_session;
    std::unique_ptr<DesktopArtSyncService> m_articles;
    std::unique_ptr<DesktopVentasSyncService> m_sales;
};

} // namespace corvane
