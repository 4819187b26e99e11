/*
 * Creates the two engines when stores first arrive and from then on only swaps the stores inside
 * them, so pointers from articles() and sales() stay valid across store changes. Until that first
 * handover the start, stop and release calls find no engine and do nothing.
 */
#include "state/engine_wiring.h"

#include "core/preferences/configuration.h"
#include "store/firebird/firebird_bd.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "sync/articles/desktop_art_sync_service.h"
#include "sync/job/start_detached.h"
#include "sync/sales/desktop_ventas_sync_service.h"
#include "sync/session/sync_session.h"

namespace corvane {

namespace {

// Service mode: the external service does the periodic work, so the program starts none of
// its own. Manual passes still run.
bool serviceMode() {
    // The engines receive this function, not its result, so each call reads the current
    // preference.
    return Configuration::useSyncService();
}

} // namespace

// The engines are built on this session. It is declared before them in the class and therefore
// destroyed after them.
EngineWiring::EngineWiring()
    : m_session(std::make_unique<SyncSession>()) {}

// Defined here because the header only forward declares the owned types, and unique_ptr needs the
// complete types to delete them.
EngineWiring::~EngineWiring() = default;

void EngineWiring::handStores(std::shared_ptr<FirebirdBD> firebird, std::shared_ptr<CorvaneErpBd> sqlite) {
    // The handles are copied, not moved, since both engines share the same stores.
    if (!m_sales) {
        m_sales = std::make_unique<DesktopVentasSyncService>(*m_session, firebird, sqlite);
        m_sales->setServiceModeProbe(serviceMode);
    } else {
        m_sales->setFirebirdDB(firebird);
        m_sales->setSqliteDB(sqlite);
    }
    if (!m_articles) {
        m_articles = std::make_unique<DesktopArtSyncService>(*m_session, firebird, sqlite);
        m_articles->setServiceModeProbe(serviceMode);
    } else {
        m_articles->setFirebirdDB(firebird);
        m_articles->setSqliteDB(sqlite);
    }
}

void EngineWiring::startSalesPeriodic() {
    if (m_sales)
        m_sales->startPeriodicSync();
}

void EngineWiring::startArticlesPeriodic() {
    if (m_articles)
        m_articles->startPeriodicSync(false);
}

void EngineWiring::handArticleStores(std::shared_ptr<FirebirdBD> firebird, std::shared_ptr<CorvaneErpBd> sqlite) {
    // Without an article engine the full handover runs, which also gives these stores to the sales
    // engine.
    if (!m_articles) {
        handStores(std::move(firebird), std::move(sqlite));
        return;
    }
    m_articles->setFirebirdDB(std::move(firebird));
    m_articles->setSqliteDB(std::move(sqlite));
}

void EngineWiring::handSalesStores(std::shared_ptr<FirebirdBD> firebird, std::shared_ptr<CorvaneErpBd> sqlite) {
    if (!m_sales) {
        handStores(std::move(firebird), std::move(sqlite));
        // The handles were moved away by the call above and are empty now, so going on would hand
        // the engine null stores.
        return;
    }
    m_sales->setFirebirdDB(std::move(firebird));
    m_sales->setSqliteDB(std::move(sqlite));
}

void EngineWiring::activateArticlesPeriodic() {
    if (m_articles)
        m_articles->startPeriodicSync(true);
}

QCoro::Task<void> EngineWiring::stopArticlesPeriodic() {
    if (m_articles)
        co_await m_articles->stopPeriodicSync();
}

void EngineWiring::restartArticles() {
    if (m_articles)
        startDetached(m_articles->restartNow(), QStringLiteral("EngineWiring"));
}

void EngineWiring::stopSalesPeriodic() {
    if (m_sales)
        m_sales->stopPeriodicSync();
}

QCoro::Task<void> EngineWiring::release() {
    // One after the other: the article shutdown begins only when the sales shutdown has finished.
    // Both engines stay allocated afterwards.
    if (m_sales)
        co_await m_sales->shutdown();
    if (m_articles)
        co_await m_articles->shutdown();
}

} // namespace corvane
