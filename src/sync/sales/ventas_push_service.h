#pragma once

#include "sync/job/cancellation_token.h"
#include "sync/job/mutex_job.h"
#include "sync/sales/sales_store.h"

#include "core/settings/config.h"
#include "records/documento_folios_origen.h"
#include "records/venta.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class APIVelnor;
class CorvaneApiService;
class CorvaneErpBd;
class FirebirdBD;

// The outcome of one sale: a status ("enviada", "skip_local"...) and a count (the links of a
// registered sale, else 0).
struct VentaOutcome {
    QString status;
    int count = 0;
};

// The totals of a pushed list.
struct VentasPushTotals {
    int processed = 0; // sales handled without a failure, sent or not
    int errors = 0;
};

// Brings platform sales that are stored locally into the ERP, one at a time, and keeps their
// folio links locally and on the platform.
//
// No sale is registered twice. A sale is posted to the ERP only when it carries no link, none is
// stored locally, the platform's link lookup answered "none" and no earlier registration of it
// is pending; every failed or unreadable lookup skips the sale for this push. Before the post
// the sale is entered in the registration journal (SaleRegistrationJournal) of the local store;
// the entry goes once its link is stored locally, or once the ERP certainly took nothing. All
// pushes of the program (periodic passes, the one-sale sync of the sales screen) take the same
// lock, one sale at a time.
//
// Log entries: title "DESKTOP_SYNC_SALES" and the order number as key, unless said otherwise.
class VentasPushService {
public:
    static constexpr int kAttempts = 3;

    // The store of the current mode (Configuration::useSyncService, read at each use). Builds
    // the ERP client from the entries, with no token saver.
    VentasPushService(CorvaneErpBd *sqliteDB, FirebirdBD *firebirdDB, CorvaneApiService &apiService,
                      QList<Config> configs);
    // With the stores given as they are (tests put a store with injected faults here).
    VentasPushService(std::shared_ptr<SalesStore> sqliteStore, std::shared_ptr<SalesStore> firebirdStore,
                      CorvaneApiService &apiService, QList<Config> configs);
    virtual ~VentasPushService();
    VentasPushService(const VentasPushService &) = delete;
    VentasPushService &operator=(const VentasPushService &) = delete;

    // A push of a cancellable pass: the token is tested before each sale (never in the middle
    // of one); a cancelled token ends the push with CancelledSyncException.
    void setCancellationToken(std::shared_ptr<CancellationToken> token) { m_token = std::move(token); }

    // Pushes the sales in order; (processed, errors). Never fails for a failing sale.
    QCoro::Task<VentasPushTotals> enviarVentasPendientes(std::vector<Venta> ventas, bool isMobile = false);
    // Decides and does one sale. Fails when a link lookup fails, the sale's registration is
    // pending from an earlier attempt, the local store is missing, or the registration failed.
    QCoro::Task<VentaOutcome> procesarVenta(Venta venta);

    // A sale counts as cancelled when its status, upper-cased, is "CANCELADO", "CANCELADA" or "C".
    static bool isCancelled(const Venta &venta);
    // The lock every push of the program takes per sale.
    static MutexJob &pushLock();
    APIVelnor &erpClient() { return *m_erp; }

protected:
    // Registers the sale in the ERP (APIVelnor::postVenta); a seam for tests.
    virtual QCoro::Task<std::vector<DocumentoFoliosOrigen>> postToErp(Venta venta);

private:
    struct RetryResult {
        bool ok = false;
        QString lastError;
    };
    using Operation = std::function<QCoro::Task<void>()>;

    SalesStore &store() const;
    QCoro::Task<VentaOutcome> decide(Venta venta);
    QCoro::Task<VentaOutcome> registerSale(Venta venta);
    QCoro::Task<VentaOutcome> recoverFromJournal(Venta venta, std::vector<DocumentoFoliosOrigen> links);
    QCoro::Task<bool> tieneFolioLocal(std::optional<qint64> corvaneId);
    QCoro::Task<bool> sincronizarFolioLocal(DocumentoFoliosOrigen link);
    QCoro::Task<std::optional<DocumentoFoliosOrigen>> getFolioRemoto(Venta venta);
    QCoro::Task<RetryResult> reintentos(Operation operation);
    // The retried operations, built outside the coroutines.
    Operation cancelOperation(Venta venta);
    Operation postOperation(DocumentoFoliosOrigen link, QString noOrden);
    QCoro::Task<void> cancelInErp(Venta venta);
    QCoro::Task<void> postLink(DocumentoFoliosOrigen link, QString noOrden);
    // Removes a stale journal entry of a sale that has a link now (failures only logged).
    QCoro::Task<void> forgetPending(qint64 corvaneId, QString key);

    std::shared_ptr<SalesStore> m_sqliteStore;
    std::shared_ptr<SalesStore> m_firebirdStore;
    CorvaneApiService &m_api;
    std::shared_ptr<APIVelnor> m_erp;
    // Set when a post went unanswered: the later sales of this push are not posted.
    bool m_erpUnreachable = false;
    std::shared_ptr<CancellationToken> m_token;
};

} // namespace corvane
