/*
 * Synchronises one sale by folio and reports the result as an outcome instead of an exception.
 * Control goes from runFolioSync to run, which finds the local sale, its ERP folio and its
 * platform copy, and then to pushOne, which sends that copy through VentasPushService. The push
 * answers with a status string that fromDecision translates. Failures of the push are handled in
 * pushOne, where the journal can tell a held sale from a failed one; other exceptions end in
 * runFolioSync.
 */
#include "sync/sales/folio_sync.h"

#include "sync/sales/sales_failure.h"
#include "sync/sales/ventas_push_service.h"

#include "core/log/app_logger.h"
#include "core/preferences/preferences.h"
#include "core/settings/utils.h"
#include "core/settings/utils_api_service.h"
#include "platform/corvane_api_service.h"
#include "store/firebird/firebird_bd.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/ventas_dao.h"

#include <algorithm>

namespace corvane {

namespace {

const QString kTitle = QStringLiteral("DESKTOP_SYNC_SALES");
constexpr int kCandidates = 1000;

FolioSyncOutcome outcomeOf(FolioSyncKind kind, QString text, QString erpFolio = {}) {
    return FolioSyncOutcome{kind, std::move(text), std::move(erpFolio)};
}

// The outcome of a push decision (VentaOutcome::status).
FolioSyncOutcome fromDecision(const QString &status, const QString &folio) {
    // None of these outcomes carries an ERP folio; run adds it afterwards when it found one.
    if (status == QLatin1String("enviada"))
        return outcomeOf(FolioSyncKind::registered, {});
    if (status == QLatin1String("cancelada_existente") || status == QLatin1String("cancel_only"))
        return outcomeOf(FolioSyncKind::cancellationRegistered, {});
    if (status == QLatin1String("skip_con_folio") || status == QLatin1String("skip_local") ||
        status == QLatin1String("skip_remoto") || status == QLatin1String("folio_recuperado"))
        return outcomeOf(FolioSyncKind::alreadyLinked,
                         QStringLiteral("El folio ") + folio + QStringLiteral(" ya tiene su documento en el ERP"));
    if (status == QLatin1String("velnor_sin_folio"))
        return outcomeOf(FolioSyncKind::held, QStringLiteral("El ERP recibió la venta del folio ") + folio +
                                                  QStringLiteral(" sin devolver su documento: queda retenida hasta "
                                                                 "revisarla en el ERP"));
    if (status == QLatin1String("skip_cancelada"))
        return outcomeOf(FolioSyncKind::skipped,
                         QStringLiteral("La venta del folio ") + folio +
                             QStringLiteral(" está cancelada y no está registrada en el ERP: no se envía"));
    // A status not listed above is reported as skipped with the status itself as the text, so a
    // new status of the push needs its own branch here.
    return outcomeOf(FolioSyncKind::skipped, status);
}

// This helper and the next hold the FolioSync by reference across a suspension; that works because
// run owns it and awaits them directly.
QCoro::Task<std::vector<Venta>> candidates(const FolioSync &sync, qint64 empresaId, qint64 sucursalId) {
    if (sync.firebird) {
        std::vector<Venta> rows = co_await sync.firebirdDB->getVentas(empresaId, kCandidates, 1, sucursalId);
        co_return rows;
    }
    std::vector<Venta> rows = co_await sync.sqliteDB->ventasDao().getList(empresaId, kCandidates, 1, sucursalId);
    co_return rows;
}

QCoro::Task<std::optional<QString>> erpFolioOf(const FolioSync &sync, std::optional<QString> folio) {
    if (sync.firebird) {
        std::optional<QString> found = co_await sync.firebirdDB->getFolioErpByFolio(std::move(folio));
        co_return found;
    }
    std::optional<QString> found = co_await sync.sqliteDB->ventasDao().getFolioErpByFolio(std::move(folio));
    co_return found;
}

// True when the journal of the store holds the sale (its post had an unknown outcome).
QCoro::Task<bool> isHeld(SalesStore &store, qint64 corvaneId) {
    const std::optional<SaleRegistrationEntry> entry = co_await store.journalEntry(corvaneId);
    co_return entry.has_value() && entry->held();
}

QCoro::Task<FolioSyncOutcome> pushOne(FolioSync sync, Venta copy, QString folio) {
    const qint64 empresaId = Preferences::empresaId();
    const qint64 sucursalId = Preferences::sucursalId();
    // Read before the try below, so a settings failure is not taken for a push failure and reaches
    // runFolioSync instead.
    const QList<Configuracion> rows = co_await sync.store->settingsRows(empresaId, sucursalId);
    const QList<Config> configs = Utils::seedCompat(UtilsApiService::convertConfiguracionToConfigList(rows));
    // The store the engine picked for this sync, whatever the mode is by now.
    VentasPushService push(sync.store, *sync.api, configs);

    std::exception_ptr failure;
    VentaOutcome decision;
    try {
        decision = co_await push.procesarVenta(copy);
    } catch (...) {
        // A catch handler cannot contain co_await, so the exception is carried out of it and the
        // journal is asked afterwards.
        failure = std::current_exception();
    }
    if (!failure)
        co_return fromDecision(decision.status, folio);

    const QString text = salesFailureText(failure);
    logError(QStringLiteral("Error procesando venta ") + copy.noOrden + QStringLiteral(": ") + text, kTitle,
             copy.noOrden, text);
    // Only the kind depends on the journal; the text stays that of the push error. Without an id
    // there is no entry to look up, and the result is failed.
    bool held = false;
    if (copy.id) {
        try {
            held = co_await isHeld(*sync.store, *copy.id);
        } catch (...) {
            held = false; // the journal cannot be read: the failure stands
        }
    }
    co_return outcomeOf(held ? FolioSyncKind::held : FolioSyncKind::failed, text);
}

QCoro::Task<FolioSyncOutcome> run(FolioSync sync, QString folio) {
    const qint64 empresaId = Preferences::empresaId();
    const qint64 sucursalId = Preferences::sucursalId();
    const std::vector<Venta> found = co_await candidates(sync, empresaId, sucursalId);
    // The search sees only the rows fetched, so a folio beyond the first 1000 is reported as not
    // found locally.
    const auto local = std::find_if(found.begin(), found.end(), [&](const Venta &v) { return v.folio == folio; });
    if (local == found.end())
        co_return outcomeOf(FolioSyncKind::failed,
                            QStringLiteral("No se encontró el folio ") + folio + QStringLiteral(" localmente"));

    const std::optional<QString> erpFolio = co_await erpFolioOf(sync, local->folio);
    // An empty ERP folio counts as not registered, so such a sale goes on to the push.
    const bool registered = erpFolio && !erpFolio->isEmpty();

    const std::optional<Venta> copy = co_await sync.api->getVentaById(local->id.value_or(0), sucursalId);
    if (!copy)
        co_return outcomeOf(FolioSyncKind::failed,
                            QStringLiteral("No se pudieron obtener los detalles del folio ") + folio);
    // A registered sale stops here only if the platform copy is not cancelled. With a local ERP
    // folio of F-20 and a cancelled copy it goes on to the push, so that the cancellation can
    // reach the ERP.
    if (registered && !VentasPushService::isCancelled(*copy))
        co_return outcomeOf(FolioSyncKind::alreadyLinked,
                            QStringLiteral("Folio ") + folio + QStringLiteral(" ya está registrado en ERP (Folio: ") +
                                *erpFolio + QStringLiteral("). Sin cambios detectados."),
                            *erpFolio);
    FolioSyncOutcome outcome = co_await pushOne(sync, *copy, folio);
    // The folio found earlier fills the gap left by the push: in the F-20 case the outcome is
    // returned with erpFolio F-20, even when its kind is failed.
    if (outcome.erpFolio.isEmpty() && registered)
        outcome.erpFolio = *erpFolio;
    co_return outcome;
}

} // namespace

QCoro::Task<FolioSyncOutcome> runFolioSync(FolioSync sync, QString folio) {
    std::exception_ptr failure;
    FolioSyncOutcome outcome;
    try {
        // The folio is copied, not moved, because the error texts below still use it.
        outcome = co_await run(std::move(sync), folio);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = salesFailureText(failure);
        logError(QStringLiteral("Error al sincronizar folio ") + folio + QStringLiteral(": ") + text, kTitle, folio,
                 text);
        co_return outcomeOf(FolioSyncKind::failed, QStringLiteral("Error al sincronizar folio: ") + text);
    }
    co_return outcome;
}

} // namespace corvane
