/*
 * Lists the sales whose journal entry is held and removes such an entry on request. Both tasks
 * take the push lock before touching the store and keep it until they end, so no push under that
 * lock can come between the check and the removal in release. The HeldSales object must outlive
 * its running tasks, since they use m_store after suspending.
 */
#include "sync/sales/held_sales.h"

#include "sync/sales/ventas_push_service.h"

#include "core/helpers/failure.h"
#include "core/log/app_logger.h"

namespace corvane {

namespace {

const QString kTitle = QStringLiteral("DESKTOP_SYNC_SALES");

SalesStore &storeOf(const std::shared_ptr<SalesStore> &store) {
    if (!store)
        throw SalesStoreError(QStringLiteral("Base de datos no inicializada: no se pueden leer las ventas retenidas"));
    return *store;
}

} // namespace

QCoro::Task<std::vector<HeldSale>> HeldSales::list() {
    MutexJob::Guard guard = co_await VentasPushService::pushLock().lock();
    const std::vector<SaleRegistrationEntry> entries = co_await storeOf(m_store).journalEntries();
    std::vector<HeldSale> held;
    for (const SaleRegistrationEntry &e : entries)
        if (e.held())
            held.push_back(HeldSale{e.corvaneId, e.noOrden, e.inicio, e.motivo});
    co_return held;
}

QCoro::Task<void> HeldSales::release(qint64 corvaneId, QString reason) {
    reason = reason.trimmed();
    // Checked before the lock, so a blank reason is refused without waiting for a running push.
    if (reason.isEmpty())
        throw Failure(QStringLiteral("Indique por qué se libera la venta (por ejemplo: no está registrada en Velnor)"));
    MutexJob::Guard guard = co_await VentasPushService::pushLock().lock();
    SalesStore &store = storeOf(m_store);
    const std::optional<SaleRegistrationEntry> entry = co_await store.journalEntry(corvaneId);
    if (!entry)
        throw Failure(QStringLiteral("La venta %1 no está retenida").arg(corvaneId));
    // An entry that is not held must have at least one link, because the text reads the first one.
    if (!entry->held())
        throw Failure(QStringLiteral("La venta ") + entry->noOrden +
                      QStringLiteral(" está registrada en Velnor con folio ") +
                      entry->links.front().erpFolio.value_or(QString()) +
                      QStringLiteral("; su folio se guarda y se envía en la siguiente sincronización, no se libera"));
    co_await store.removeJournalEntry(corvaneId);
    // Written after the removal, so a store failure leaves no log line claiming a release.
    logWarning(QStringLiteral("Venta ") + entry->noOrden +
                   QStringLiteral(" liberada por el usuario; se registrará en Velnor en la siguiente sincronización. "
                                  "Motivo: ") +
                   reason,
               kTitle, entry->noOrden);
}

} // namespace corvane
