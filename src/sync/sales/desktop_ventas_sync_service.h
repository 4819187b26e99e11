#pragma once

#include "sync/sales/held_sales.h"
#include "sync/sales/sales_store.h"
#include "sync/sales/ventas_sync_result.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace corvane {

class CorvaneApiService;
class CorvaneErpBd;
class FirebirdBD;

// The sales engine of the desktop window: passes on a periodic timer, once right after the
// timer is armed, and on demand. A pass fetches the platform's received orders of the window in
// 7-day chunks (500 ms apart), upserts them into the store of the mode, pushes them to the ERP
// (VentasPushService) and, when it was automatic and fetched sales, stamps the settings row
// "ULTIMA_SINCRONIZACION_VENTAS". One pass at a time: a pass asked for while another runs is
// refused with "Ya hay una sincronización en proceso". Passes cannot be cancelled.
//
// Static, on the event loop of the thread that uses it. Log entries: title
// "DesktopVentasSyncService", key "DESKTOP_SYNC_SALES".
class DesktopVentasSyncService {
public:
    static inline const QString kTitle = QStringLiteral("DesktopVentasSyncService");
    static inline const QString kKey = QStringLiteral("DESKTOP_SYNC_SALES");
    static inline const QString kBusy = QStringLiteral("Ya hay una sincronización en proceso");
    static inline const QString kStampRow = QStringLiteral("ULTIMA_SINCRONIZACION_VENTAS");
    static constexpr int kMinIntervalMinutes = 1;
    static constexpr int kMaxIntervalMinutes = 1440;

    // The store handles of the two modes (not owned; set by start-up, the synchronisation bar
    // and the sales screen).
    static void setFirebirdDB(FirebirdBD *db);
    static void setSqliteDB(CorvaneErpBd *db);
    static FirebirdBD *firebirdDB();
    static CorvaneErpBd *sqliteDB();

    // Arms the periodic sync (interval Configuration::syncVentasInterval clamped to 1..1440
    // minutes) and starts the first automatic pass without waiting for it.
    static void startPeriodicSync();
    static void stopPeriodicSync();
    static bool isPeriodicActive();
    // The armed period in minutes (after clamping); 0 when disarmed.
    static int periodicIntervalMinutes();
    static bool isRunning();
    // A pass asked for by hand.
    static QCoro::Task<VentasSyncResult> syncNow();
    // One pass; never fails.
    static QCoro::Task<VentasSyncResult> performSync(bool force, bool isFirstSync = false);
    static void showErrorDataBaseInit();

    // The held sales of the current mode's store (HeldSales::list) and the release of one after
    // a person checked the ERP (HeldSales::release). Both throw on failure.
    static QCoro::Task<std::vector<HeldSale>> heldSales();
    static QCoro::Task<void> releaseHeldSale(qint64 corvaneId, QString reason);

    // The platform service of every pass, made on first use and kept.
    static CorvaneApiService &apiService();

    // Tests: forget the timer, the platform service and the stores given below.
    static void resetForTests();
    // Tests: the stores the pass and its push use instead of those built over the handles
    // (fault injection). A handle of the mode must still be set.
    static void setSalesStoresForTests(std::shared_ptr<SalesStore> sqliteStore,
                                       std::shared_ptr<SalesStore> firebirdStore);
};

} // namespace corvane
