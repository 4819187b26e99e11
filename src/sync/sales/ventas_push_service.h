#pragma once

#include "sync/job/cancellation_token.h"
#include "sync/job/mutex_job.h"
#include "sync/sales/sales_store.h"

#include "core/helpers/failure.h"
#include "core/settings/config.h"
#include "records/documento_folios_origen.h"
#include "records/sale_registration_entry.h"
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
    int errors = 0;    // sales that failed, held ones included
    int held = 0;      // sales held because their registration in the ERP may have happened
};

// A sale whose registration in the ERP may have happened while no folio link says so: it is
// held (never posted again) until its link is found or a person releases it. Its text is the
// reason.
class SaleInDoubt : public Failure {
public:
    using Failure::Failure;
};

// Brings platform sales that are stored locally into the ERP, one at a time, and keeps their
// folio links locally and on the platform.
//
// No sale is registered twice. A sale is posted to the ERP only when it carries no link, none is
// stored locally, the platform's link lookup answered "none" and the registration journal of
// the store holds no entry of it; every failed or unreadable lookup skips the sale for this
// push. The journal entry is written immediately before the post (after the conversion) and
// removed once the link is stored locally and accepted by the platform, or once the ERP
// certainly refused or never received the post. An entry without links (the outcome of the
// post is unknown) holds the sale until a link is found locally or on the platform, or a person
// releases it (HeldSales); an entry with links (the ERP answered) makes later pushes store and
// post those links until the platform accepts them. All pushes of the program (periodic passes,
// the one-sale sync of the sales screen, the held-sales release) take the same lock, one sale at
// a time.
//
// The store is picked once, when the push service is made: a change of operating mode takes
// effect with the next push service.
//
// Log entries: title "DESKTOP_SYNC_SALES" and the order number as key, unless said otherwise.
class VentasPushService {
public:
    static constexpr int kAttempts = 3;

    // The store of the current mode (Configuration::useSyncService, read once here). Builds the
    // ERP client from the entries, with no token saver.
    VentasPushService(CorvaneErpBd *sqliteDB, FirebirdBD *firebirdDB, CorvaneApiService &apiService,
                      QList<Config> configs);
    // With the stores given as they are (tests put a store with injected faults here); the
    // mode is read once here as well.
    VentasPushService(std::shared_ptr<SalesStore> sqliteStore, std::shared_ptr<SalesStore> firebirdStore,
                      CorvaneApiService &apiService, QList<Config> configs);
    // On the one store that a pass picked when it started.
    VentasPushService(std::shared_ptr<SalesStore> store, CorvaneApiService &apiService, QList<Config> configs);
    virtual ~VentasPushService();
    VentasPushService(const VentasPushService &) = delete;
    VentasPushService &operator=(const VentasPushService &) = delete;

    // A push of a cancellable pass: the token is tested before each sale (never in the middle
    // of one); a cancelled token ends the push with CancelledSyncException.
    void setCancellationToken(std::shared_ptr<CancellationToken> token) { m_token = std::move(token); }

    // Pushes the sales in order. Never fails for a failing sale.
    QCoro::Task<VentasPushTotals> enviarVentasPendientes(std::vector<Venta> ventas, bool isMobile = false);
    // Decides and does one sale. Fails when a link lookup fails, the sale is held (SaleInDoubt),
    // the local store is missing, the registration failed, or a link of a registered sale could
    // not be stored locally or was not accepted by the platform (it is tried again later).
    QCoro::Task<VentaOutcome> procesarVenta(Venta venta);

    // A sale counts as cancelled when its status, upper-cased, is "CANCELADO", "CANCELADA" or "C".
    static bool isCancelled(const Venta &venta);
    // The lock every push of the program takes per sale.
    static MutexJob &pushLock();
    APIVelnor &erpClient() { return *m_erp; }
    // The store this push works on (none when the mode's store was not given).
    std::shared_ptr<SalesStore> salesStore() const { return m_store; }

protected:
    // Registers the sale in the ERP (APIVelnor::postVenta, which calls `beforePost` right
    // before the post); a seam for tests.
    virtual QCoro::Task<std::vector<DocumentoFoliosOrigen>> postToErp(Venta venta,
                                                                      std::function<QCoro::Task<void>()> beforePost);

private:
    struct RetryResult {
        bool ok = false;
        QString lastError;
    };
    using Operation = std::function<QCoro::Task<void>()>;

    SalesStore &store() const;
    QCoro::Task<VentaOutcome> decide(Venta venta);
    // `pending`: the sale's journal entry as the decision read it.
    QCoro::Task<VentaOutcome> registerSale(Venta venta, std::optional<SaleRegistrationEntry> pending);
    // Posts the links of the sale (order number `key`) to the platform; removes the sale's journal entry once they are
    // all stored locally (`allStored`, done by the caller) and posted, else fails.
    QCoro::Task<VentaOutcome> settleLinks(QString key, qint64 corvaneId, std::vector<DocumentoFoliosOrigen> links,
                                          bool allStored, QString status);
    // Writes the journal entry of a sale about to be posted and marks `*written`.
    QCoro::Task<void> noteBeforePost(SaleRegistrationEntry entry, bool *written);
    // Records why a held sale's outcome is unknown (failures only logged).
    QCoro::Task<void> noteReason(SaleRegistrationEntry entry);
    // Stores one link locally; true when stored (a failure is logged).
    QCoro::Task<bool> sincronizarFolioLocal(DocumentoFoliosOrigen link);
    // Logs how the local write of a link ended.
    static void noteLinkStored(const DocumentoFoliosOrigen &link, const std::exception_ptr &failure);
    QCoro::Task<std::optional<DocumentoFoliosOrigen>> getFolioRemoto(std::optional<qint64> corvaneId, QString noOrden);
    QCoro::Task<RetryResult> reintentos(Operation operation);
    // The retried operations, built outside the coroutines.
    Operation cancelOperation(Venta venta);
    Operation postOperation(DocumentoFoliosOrigen link, QString noOrden);
    std::function<QCoro::Task<void>()> beforePostOperation(SaleRegistrationEntry entry, bool *written);
    QCoro::Task<void> cancelInErp(Venta venta);
    QCoro::Task<void> postLink(DocumentoFoliosOrigen link, QString noOrden);
    // Removes the journal entry of a sale whose link was found locally or on the platform
    // (failures only logged).
    QCoro::Task<void> forgetPending(qint64 corvaneId, QString key);

    std::shared_ptr<SalesStore> m_store;
    QString m_missingStore; // the error text when m_store is none
    CorvaneApiService &m_api;
    std::shared_ptr<APIVelnor> m_erp;
    // Set when a post went unanswered: the later sales of this push are not posted.
    bool m_erpUnreachable = false;
    std::shared_ptr<CancellationToken> m_token;
};

} // namespace corvane
