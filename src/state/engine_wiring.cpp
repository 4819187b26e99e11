#include "state/engine_wiring.h"

#include "sync/articles/desktop_art_sync_service.h"
#include "sync/sales/desktop_ventas_sync_service.h"

namespace corvane {

void EngineWiring::handStores(FirebirdBD *firebird, CorvaneErpBd *sqlite) {
    DesktopVentasSyncService::setFirebirdDB(firebird);
    DesktopVentasSyncService::setSqliteDB(sqlite);
    DesktopArtSyncService::setFirebirdDB(firebird);
    DesktopArtSyncService::setSqliteDB(sqlite);
}

void EngineWiring::startSalesPeriodic() {
    DesktopVentasSyncService::startPeriodicSync();
}

void EngineWiring::startArticlesPeriodic() {
    DesktopArtSyncService::startPeriodicSync(false);
}

QCoro::Task<void> EngineWiring::release() {
    DesktopVentasSyncService::stopPeriodicSync();
    co_await DesktopArtSyncService::cancelCurrentSync();
    handStores(nullptr, nullptr);
}

} // namespace corvane
