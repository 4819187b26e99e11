#pragma once

#include "sync/sales/folio_sync_outcome.h"
#include "sync/sales/held_sales.h"
#include "sync/sales/sales_store.h"
#include "sync/sales/ventas_sync_result.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane {

class CorvaneApiService;
class CorvaneErpBd;
class FirebirdBD;
class SyncSession;

// The sales engine of the desktop window. The application makes one, with its stores and its
// session, and owns it: passes on a periodic timer, once right after the timer is armed, and
// on demand. A pass fetches the platform's received orders of the window in 7-day chunks
// (500 ms apart), upserts them into the store of the mode, pushes them to the ERP
// (VentasPushService) and, when it was automatic and fetched sales, stamps the settings row
// "ULTIMA_SINCRONIZACION_VENTAS". One pass at a time: a pass asked for while another runs (or
// while a one-sale sync runs) is refused with "Ya hay una sincronización en proceso".
//
// A pass picks its store when it starts and keeps it, and the platform service it began with,
// alive to its end. A pass can be cancelled between sales (never in the middle of one);
// shutdown() stops the timer, cancels the running pass and waits for it. A change of session
// drops the platform service; the next pass builds it from the stored session.
//
// On the event loop of the thread that uses it. Log entries: title "DesktopVentasSyncService",
// key "DESKTOP_SYNC_SALES".
class DesktopVentasSyncService : public QObject {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("DesktopVentasSyncService");
    static inline const QString kKey = QStringLiteral("DESKTOP_SYNC_SALES");
    static inline const QString kBusy = QStringLiteral("Ya hay una sincronización en proceso");
    static inline const QString kStampRow = QStringLiteral("ULTIMA_SINCRONIZACION_VENTAS");
    static constexpr int kMinIntervalMinutes = 1;
    static constexpr int kMaxIntervalMinutes = 1440;

    // True in service mode (useSyncService on and the external service installed).
    using ServiceModeProbe = std::function<bool()>;
    // The stores a pass uses instead of those built over the handles (tests inject faults).
    using StoreFactory = std::function<std::shared_ptr<SalesStore>(bool firebird)>;

    DesktopVentasSyncService(SyncSession &session, std::shared_ptr<FirebirdBD> firebirdDB,
                             std::shared_ptr<CorvaneErpBd> sqliteDB, QObject *parent = nullptr);
    ~DesktopVentasSyncService() override;

    // The store handles of the two modes (start-up, the synchronisation bar, the sales screen).
    void setFirebirdDB(std::shared_ptr<FirebirdBD> db);
    void setSqliteDB(std::shared_ptr<CorvaneErpBd> db);
    std::shared_ptr<FirebirdBD> firebirdDB() const;
    std::shared_ptr<CorvaneErpBd> sqliteDB() const;
    void setServiceModeProbe(ServiceModeProbe probe);
    void setStoreFactoryForTests(StoreFactory factory);
    // Tests: the length of a "minute" of the timer (60 s in production).
    void setMinuteForTests(std::chrono::milliseconds minute);

    // Arms the periodic sync (interval Configuration::syncVentasInterval clamped to 1..1440
    // minutes) and starts the first automatic pass without waiting for it. In service mode
    // nothing starts (logged).
    void startPeriodicSync();
    void stopPeriodicSync();
    bool isPeriodicActive() const;
    // The armed period in minutes (after clamping); 0 when disarmed.
    int periodicIntervalMinutes() const;
    bool isRunning() const;
    // A pass asked for by hand.
    QCoro::Task<VentasSyncResult> syncNow();
    // One pass; never fails.
    QCoro::Task<VentasSyncResult> performSync(bool force, bool isFirstSync = false);
    // Cancels the running pass (between two sales) and waits for it; nothing when none runs.
    QCoro::Task<> cancelCurrentSync();
    // Stops for good: the timer, the running pass (cancelled and awaited); later passes are
    // refused.
    QCoro::Task<> shutdown();
    // The one-sale sync of the sales page: finds the sale of `folio` among the newest 1000
    // local sales of the store of the mode, fetches its platform copy and pushes it to the ERP
    // under the same store choice, settings and lock as a pass. Never fails.
    QCoro::Task<FolioSyncOutcome> syncFolio(QString folio);
    static void showErrorDataBaseInit();

    // The held sales of the current mode's store (HeldSales::list) and the release of one after
    // a person checked the ERP (HeldSales::release), on the store a pass started now would
    // pick and under the push lock. Both throw on failure ("Base de datos no inicializada..."
    // when the mode's store handle is not set).
    QCoro::Task<std::vector<HeldSale>> heldSales();
    QCoro::Task<void> releaseHeldSale(qint64 corvaneId, QString reason);

    // The platform service of the passes, made on first use and kept until the session
    // changes.
    std::shared_ptr<CorvaneApiService> apiService();

    struct State;

signals:
    void passStarted();
    void passFinished(const corvane::PassOutcome &outcome);

private:
    std::shared_ptr<State> m_state;
};

} // namespace corvane
