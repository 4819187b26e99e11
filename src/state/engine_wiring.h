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
    // The synchronisation bar's switches: one engine takes the current stores (made with both
    // engines when none exists yet), then starts its timer as the user's choice or stops it.
    virtual void handArticleStores(std::shared_ptr<FirebirdBD> firebird, std::shared_ptr<CorvaneErpBd> sqlite);
    virtual void handSalesStores(std::shared_ptr<FirebirdBD> firebird, std::shared_ptr<CorvaneErpBd> sqlite);
    // With the activation flag: the choice is stored and one pass runs at once.
    virtual void activateArticlesPeriodic();
    virtual QCoro::Task<void> stopArticlesPeriodic();
    // A new article period: the article engine stops its timer and running pass, forgets its
    // last sync date and starts again with the stored period. Returns at once.
    virtual void restartArticles();
    virtual void stopSalesPeriodic();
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
