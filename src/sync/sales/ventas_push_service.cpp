/*
 * Takes sales that came from the platform and, one by one, either registers each in the ERP or
 * finds out why it must not be sent. A list goes through enviarVentasPendientes, which hands each
 * sale to procesarVenta; that takes the program-wide lock and lets decide look for an existing
 * link in the sale, the local store and the platform, in that order. Only a sale without a link
 * that is not cancelled reaches registerSale, which notes it in the journal, posts it, and records
 * the answer before settleLinks reports the links to the platform. The journal entry ties separate
 * pushes together: whatever step fails, the next push reads from it whether to resume, hold or
 * send the sale.
 */
#include "sync/sales/ventas_push_service.h"

#include "sync/sales/firebird_sales_store.h"
#include "sync/sales/sales_failure.h"
#include "sync/sales/sales_pause.h"
#include "sync/sales/sqlite_sales_store.h"

#include "core/async/clock.h"
#include "core/helpers/failure.h"
#include "core/log/app_logger.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "erp/api_velnor.h"
#include "erp/sale/sale_post_error.h"
#include "platform/corvane_api_service.h"

namespace corvane {

namespace {

using namespace std::chrono_literals;

const QString kTitle = QStringLiteral("DESKTOP_SYNC_SALES");

void info(const QString &message, const QString &key) {
    logInfo(message, kTitle, key);
}
void warning(const QString &message, const QString &key) {
    logWarning(message, kTitle, key);
}
void error(const QString &message, const QString &key, const QString &exception = {}) {
    logError(message, kTitle, key, exception);
}

// The ERP client of a push: the given entries, no token saver (a renewed token lives in it).
std::shared_ptr<APIVelnor> makeClient(QList<Config> configs) {
    return std::make_shared<APIVelnor>(std::move(configs));
}

// The log key of a link: the platform folio when it has text, else the platform id in digits, else
// an empty string. With no folio and id 57 the key is "57".
QString linkKey(const DocumentoFoliosOrigen &link) {
    if (link.corvaneFolio && !link.corvaneFolio->isEmpty())
        return *link.corvaneFolio;
    return link.corvaneId ? QString::number(*link.corvaneId) : QString();
}

} // namespace

// Wraps each database that was given in its store and passes a null store for one that was not. A
// missing database therefore does not stop construction; it shows up later, when store() is
// called.
VentasPushService::VentasPushService(CorvaneErpBd *sqliteDB, FirebirdBD *firebirdDB, CorvaneApiService &apiService,
                                     QList<Config> configs)
    : VentasPushService(sqliteDB ? std::make_shared<SqliteSalesStore>(*sqliteDB) : nullptr,
                        firebirdDB ? std::make_shared<FirebirdSalesStore>(*firebirdDB) : nullptr, apiService,
                        std::move(configs)) {}

// Only the store of the current mode is handed on; the other one is left in the parameter and
// released with it.
VentasPushService::VentasPushService(std::shared_ptr<SalesStore> sqliteStore, std::shared_ptr<SalesStore> firebirdStore,
                                     CorvaneApiService &apiService, QList<Config> configs)
    : VentasPushService(Configuration::useSyncService() ? std::move(firebirdStore) : std::move(sqliteStore), apiService,
                        std::move(configs)) {
    // The constructor delegated to has already set a general text. This one replaces it, so that
    // the error names the database the mode asked for.
    if (!m_store)
        m_missingStore = Configuration::useSyncService()
                             ? QStringLiteral("Base de datos no inicializada (Firebird): no se puede saber si la venta "
                                              "ya tiene folio")
                             : QStringLiteral("Base de datos no inicializada (SQLite): no se puede saber si la venta "
                                              "ya tiene folio");
}

// The other two constructors end here. The platform client is kept by reference, so it must
// outlive this object, while the ERP client is built here and belongs to this push service.
VentasPushService::VentasPushService(std::shared_ptr<SalesStore> store, CorvaneApiService &apiService,
                                     QList<Config> configs)
    : m_store(std::move(store))
    , m_missingStore(QStringLiteral("Base de datos no inicializada: no se puede saber si la venta ya tiene folio"))
    , m_api(apiService)
    , m_erp(makeClient(std::move(configs))) {}

VentasPushService::~VentasPushService() = default;

// The lock is a function-local static: it is created at the first call and shared by every
// instance, which is what makes pushes from different services wait for each other.
MutexJob &VentasPushService::pushLock() {
    static MutexJob lock;
    return lock;
}

// A missing status reads as empty and so as not cancelled. The comparison ignores case but wants
// the whole word: "cancelada" and "c" match, while "CANCELADA " with a trailing space does not.
bool VentasPushService::isCancelled(const Venta &venta) {
    const QString status = venta.estatus.value_or(QString()).toUpper();
    return status == QLatin1String("CANCELADO") || status == QLatin1String("CANCELADA") || status == QLatin1String("C");
}

// Turns a missing store into an exception at the point of use. Inside the coroutines it becomes
// the failure of the sale at hand, so the loop over the list logs it and goes on.
SalesStore &VentasPushService::store() const {
    if (!m_store)
        throw SalesStoreError(m_missingStore);
    return *m_store;
}

QCoro::Task<VentasPushTotals> VentasPushService::enviarVentasPendientes(std::vector<Venta> ventas, bool isMobile) {
    const QString title = isMobile ? QStringLiteral("MOBILE_SYNC_SALES") : kTitle;
    VentasPushTotals totals;
    int sent = 0;
    int omitted = 0;
    for (Venta &venta : ventas) {
        // Copied now because the sale is moved into procesarVenta below, and the failure log still
        // needs its order number.
        const QString noOrden = venta.noOrden;
        // Stands outside the try block on purpose: there a cancellation would be caught and
        // counted as a failed sale, and the loop would carry on instead of ending the push.
        if (m_token)
            m_token->throwIfCancelled();
        std::exception_ptr failure;
        bool held = false;
        VentaOutcome outcome;
        try {
            outcome = co_await procesarVenta(std::move(venta));
        } catch (const SaleInDoubt &) {
            failure = std::current_exception();
            // SaleInDoubt is caught before the general handler so that the sale counts both as an
            // error and as held.
            held = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            ++totals.errors;
            totals.held += held ? 1 : 0;
            const QString text = salesFailureText(failure);
            logError(QStringLiteral("Error procesando venta ") + noOrden + QStringLiteral(": ") + text, title, noOrden,
                     text);
            continue;
        }
        ++totals.processed;
        if (outcome.status == QLatin1String("enviada"))
            ++sent;
        // The ERP took this sale but named no folio. It counts as processed and held, not as an
        // error, unlike a sale that ends in SaleInDoubt.
        if (outcome.status == QLatin1String("velnor_sin_folio"))
            ++totals.held;
        if (outcome.status == QLatin1String("skip_local") || outcome.status == QLatin1String("skip_remoto") ||
            outcome.status == QLatin1String("skip_cancelada"))
            ++omitted;
    }
    // The three counts need not add up to the number of sales, because outcomes such as
    // "skip_con_folio", "folio_enviado" or "velnor_sin_folio" are in none of them. With one
    // "enviada", one "skip_local", one "velnor_sin_folio" and one held by SaleInDoubt, the line
    // reads 4 ventas, Enviadas=1, Omitidas=1, Errores=1, while totals.held is 2. The vector keeps
    // its size although its sales were moved from.
    logInfo(QStringLiteral("Sync Velnor: %1 ventas | Enviadas=%2 | Omitidas=%3 | Errores=%4")
                .arg(ventas.size())
                .arg(sent)
                .arg(omitted)
                .arg(totals.errors),
            title);
    if (totals.held > 0)
        logWarning(QStringLiteral("Ventas retenidas (pudieron quedar registradas en Velnor sin folio): %1. Revíselas "
                                  "en Velnor y libérelas desde la pantalla de ventas si no están registradas.")
                       .arg(totals.held),
                   title);
    co_return totals;
}

QCoro::Task<VentaOutcome> VentasPushService::procesarVenta(Venta venta) {
    // One sale at a time in the whole program: the decision and the registration it leads to
    // run under the lock, so two pushes never register one sale.
    MutexJob::Guard guard = co_await pushLock().lock();
    // Awaited into a local so that the whole decision, with its retries and pauses, is over before
    // the guard goes out of scope and the next sale may start.
    VentaOutcome outcome = co_await decide(std::move(venta));
    co_return outcome;
}

// Looks for proof of an earlier registration from the cheapest source to the dearest: the sale
// itself, the local store, then a platform request. Each step returns when it finds a link, so the
// order also decides which status a sale gets.
QCoro::Task<VentaOutcome> VentasPushService::decide(Venta venta) {
    const QString key = venta.noOrden;
    const bool cancelled = isCancelled(venta);
    // What the store holds of the sale (its links and its journal entry), read once: the lock
    // keeps every other push of the program away from it meanwhile.
    StoredSale stored;
    // Without a platform id nothing can be looked up and `stored` stays empty. An entry therefore
    // implies an id, which is why the steps below read *venta.id with no further test.
    if (venta.id)
        stored = co_await store().storedSale(*venta.id);
    const bool local = !stored.links.empty();

    // 1. The platform sent the sale with its links.
    if (!venta.documentoFoliosOrigen.empty()) {
        const DocumentoFoliosOrigen first = venta.documentoFoliosOrigen.front();
        info(QStringLiteral("✅ Venta ya tiene folio ERP: ") + first.erpFolio.value_or(QString()) +
                 QStringLiteral(" (ID: ") + first.erpId.value_or(QString()) + QStringLiteral(")"),
             key);
        // Writes the link only when the store has none for this sale. A failed write is logged and
        // does not stop the step.
        if (!local) {
            const bool storedNow = co_await sincronizarFolioLocal(first);
            if (storedNow)
                info(QStringLiteral("💾 Folio sincronizado localmente: ") + first.erpFolio.value_or(QString()), key);
        }
        // The link that came with the sale is the proof the entry was waiting for, so the entry
        // goes even if the local write above failed.
        if (stored.entry)
            co_await forgetPending(*venta.id, key);
        // Cancels in the ERP only when the sale is cancelled and its first link is not yet marked
        // so; otherwise each later push that brings the sale would cancel the document again.
        if (cancelled && !first.cancelado) {
            const Operation cancel = cancelOperation(venta);
            const RetryResult result = co_await reintentos(cancel);
            if (result.ok) {
                info(QStringLiteral("🗑️ Venta cancelada en Velnor (folio existente)"), key);
                co_return VentaOutcome{QStringLiteral("cancelada_existente"), 0};
            }
            // A cancellation that fails in every attempt is only logged; the sale then ends as
            // "skip_con_folio" and counts as processed.
            error(QStringLiteral("⚠️ Error cancelando venta en Velnor: ") + result.lastError, key);
        }
        co_return VentaOutcome{QStringLiteral("skip_con_folio"), 0};
    }

    // 2. A link is stored locally. When the journal still holds the sale, the platform has not
    //    accepted its link yet: post the local links again.
    if (local) {
        // Link and entry together mean that the last step, the platform's acceptance, is still
        // open. `allStored` is passed as true because these links were just read from the store.
        if (stored.entry) {
            info(QStringLiteral("Venta ya tiene folio local sin confirmar en la plataforma - se envía el folio"), key);
            VentaOutcome outcome =
                co_await settleLinks(key, *venta.id, std::move(stored.links), true, QStringLiteral("folio_enviado"));
            co_return outcome;
        }
        warning(QStringLiteral("Venta ya tiene folio local - No se envía a Velnor"), key);
        co_return VentaOutcome{QStringLiteral("skip_local"), 0};
    }

    // 3. The platform holds a link.
    const std::optional<DocumentoFoliosOrigen> remote = co_await getFolioRemoto(venta.id, key);
    // Only a link with a non-empty ERP folio counts as found here. A failed lookup does not get
    // this far, since getFolioRemoto throws.
    if (remote && remote->erpFolio && !remote->erpFolio->isEmpty()) {
        // The result is not needed: a failed write is logged, and the link remains on the
        // platform, where a later push can find it again.
        co_await sincronizarFolioLocal(*remote);
        if (stored.entry)
            co_await forgetPending(*venta.id, key);
        if (!cancelled) {
            warning(QStringLiteral("Venta ") + key + QStringLiteral(" ya tiene folio remoto - No se envía a Velnor"),
                    key);
            co_return VentaOutcome{QStringLiteral("skip_remoto"), 0};
        }
        // The cancellation needs the document: hand it the link found on the platform.
        Venta withLink = venta;
        // Works on a copy whose links are replaced by the one found, because the sale itself
        // arrived without any.
        withLink.documentoFoliosOrigen = {*remote};
        const Operation cancel = cancelOperation(withLink);
        const RetryResult result = co_await reintentos(cancel);
        if (result.ok)
            info(QStringLiteral("Venta ") + key + QStringLiteral(" cancelada en Velnor (folio remoto existente)"), key);
        else
            error(QStringLiteral("Error cancelando venta en Velnor: ") + result.lastError, key);
        co_return VentaOutcome{QStringLiteral("cancel_only"), 0};
    }

    // 4. Cancelled and known nowhere: nothing to register.
    if (cancelled) {
        info(QStringLiteral("Venta ") + key + QStringLiteral(" cancelada sin folio - No se envía a Velnor"), key);
        co_return VentaOutcome{QStringLiteral("skip_cancelada"), 0};
    }

    // 5. Register.
    VentaOutcome outcome = co_await registerSale(std::move(venta), std::move(stored.entry));
    co_return outcome;
}

// Runs under the lock taken by procesarVenta, after decide has found no link. The steps go from
// what an earlier push left behind to a new post, and each exit leaves the journal in a state the
// next push can act on.
QCoro::Task<VentaOutcome> VentasPushService::registerSale(Venta venta, std::optional<SaleRegistrationEntry> pending) {
    const QString key = venta.noOrden;
    // The id is the key of the journal entry. A sale without one, or with zero or a negative one,
    // could not be recognised after a lost answer, so it is refused before anything is written or
    // sent.
    if (!venta.id || *venta.id <= 0)
        throw Failure(QStringLiteral("La venta ") + key +
                      QStringLiteral(" no tiene id de la plataforma: no se puede guardar su folio ni saber si ya se "
                                     "registró, no se envía a Velnor"));
    const qint64 corvaneId = *venta.id;

    // A registration begun earlier and not settled.
    if (pending && !pending->links.empty()) {
        warning(QStringLiteral("Venta ") + key + QStringLiteral(" ya registrada en Velnor con folio ") +
                    pending->links.front().erpFolio.value_or(QString()) +
                    QStringLiteral(" sin folio local - se guarda el folio sin enviarla de nuevo"),
                key);
        bool allStored = true;
        // Each write is awaited before its result joins `allStored`, so one failing link does not
        // keep the remaining ones from being stored.
        for (const DocumentoFoliosOrigen &link : pending->links) {
            const bool storedNow = co_await sincronizarFolioLocal(link);
            allStored = allStored && storedNow;
        }
        VentaOutcome outcome =
            co_await settleLinks(key, corvaneId, pending->links, allStored, QStringLiteral("folio_recuperado"));
        co_return outcome;
    }
    // An entry without links means a post may have gone out and its answer was lost or named no
    // folio. Throwing here is what keeps the sale from being posted a second time.
    if (pending)
        throw SaleInDoubt(QStringLiteral("La venta ") + key +
                          QStringLiteral(" pudo quedar registrada en Velnor sin que llegara su folio (registro "
                                         "iniciado el ") +
                          pending->inicio.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                          (pending->motivo.isEmpty() ? QString() : QStringLiteral("; ") + pending->motivo) +
                          QStringLiteral("). No se envía de nuevo para no duplicarla: revise la venta en Velnor y "
                                         "registre su folio en la plataforma, o libérela si no está registrada."));
    // Tested after the journal cases, so links already known are still settled while the ERP is
    // not answering. This is a plain Failure raised before any entry is written: the sale is not
    // held and can go out in the next push.
    if (m_erpUnreachable)
        throw Failure(QStringLiteral("Velnor no respondió a un registro anterior de esta sincronización; la venta ") +
                      key + QStringLiteral(" se enviará en la siguiente"));

    SaleRegistrationEntry entry;
    entry.corvaneId = corvaneId;
    entry.noOrden = key;
    entry.empresaApiId = Preferences::empresaId();
    entry.sucursalApiId = Preferences::sucursalId();
    entry.inicio = Clock::nowLocal();

    // The entry goes in immediately before the post (after the conversion), so that a failure
    // before it leaves nothing held.
    bool noted = false;
    // The operation keeps a pointer to `noted`, a local of this coroutine, which stays alive
    // because the post that calls it is awaited here.
    const std::function<QCoro::Task<void>()> note = beforePostOperation(entry, &noted);
    std::exception_ptr failure;
    std::vector<DocumentoFoliosOrigen> links;
    // Starts as unknown and changes only when a SalePostException tells more, so an exception of
    // another type after the entry was written leaves the sale held rather than sent again.
    SalePostOutcome fate = SalePostOutcome::unknown;
    try {
        links = co_await postToErp(std::move(venta), note);
    } catch (const SalePostException &e) {
        failure = std::current_exception();
        fate = e.outcome();
    } catch (...) {
        failure = std::current_exception();
    }
    // Handled outside the catch blocks because C++ does not allow co_await inside a handler, and
    // the cleanup below has to await the store.
    if (failure) {
        const QString text = salesFailureText(failure);
        // Three cases follow. Entry not written: the failure came before the post and there is
        // nothing to undo. Entry written and the outcome known: the entry is removed and the sale
        // may be sent again. Entry written and the outcome unknown: the entry stays and the sale
        // is held.
        const bool unknown = noted && fate == SalePostOutcome::unknown;
        if (noted && !unknown) {
            try {
                co_await store().removeJournalEntry(corvaneId);
            } catch (...) {
                // The entry stays: the sale is held until someone checks it, never posted twice.
                error(QStringLiteral("No se pudo cerrar el registro pendiente de la venta: ") +
                          salesFailureText(std::current_exception()),
                      key);
            }
        }
        error(QStringLiteral("Error al procesar venta ") + key + QStringLiteral(" a Velnor: ") + text, key, text);
        // The text only chooses which extra log line is written; whether the sale is held was
        // decided above.
        if (text.contains(QLatin1String("GraphQL Fatal Error")))
            error(QStringLiteral("Error GraphQL al conectar con Velnor: ") + text, key);
        else if (text.contains(QLatin1String("Invalid identifier")) ||
                 text.contains(QStringLiteral("no tiene productos válidos")))
            error(QStringLiteral("Productos no encontrados en Velnor: ") + text, key);
        else
            error(QStringLiteral("Error al procesar venta: ") + text, key);
        // The original exception goes on unchanged, so the caller counts an error but not a held
        // sale.
        if (!unknown)
            std::rethrow_exception(failure);
        // Stops further posts by this object. If the third of ten sales goes unanswered, those
        // after it that would need a post fail at the test above, instead of each being left in
        // doubt as well.
        m_erpUnreachable = true;
        entry.motivo = text;
        co_await noteReason(entry);
        warning(QStringLiteral("Venta ") + key +
                    QStringLiteral(" retenida: Velnor pudo registrarla sin que llegara su folio; no se enviará de "
                                   "nuevo hasta encontrar su folio o liberarla. Motivo: ") +
                    text,
                key);
        // "Exception: " is 11 characters long, so mid(11) leaves just the reason.
        throw SaleInDoubt(text.startsWith(QLatin1String("Exception: ")) ? text.mid(11) : text);
    }

    if (links.empty()) {
        // The ERP took the sale and named no document: the entry stays, so it is never posted again.
        logError(QStringLiteral("No se pudo registrar la venta en el ERP - Velnor no devolvió folios"),
                 QStringLiteral("VentaPushService"), key);
        // The entry is written again with the reason but still without links. This push reports a
        // status; the next one meets the entry and throws SaleInDoubt with this text, unless a
        // link has turned up by then.
        entry.motivo = QStringLiteral("Velnor aceptó la venta sin devolver folio");
        co_await noteReason(entry);
        co_return VentaOutcome{QStringLiteral("velnor_sin_folio"), 0};
    }

    // The ERP's answer goes into the entry first, so that later pushes store and post the links
    // without posting the sale again, whatever fails from here on; the links follow, in the
    // same call.
    entry.links = links;
    RecordedRegistration recorded;
    try {
        recorded = co_await store().recordRegistration(entry);
    } catch (...) {
        // When the call itself throws, nothing is known to be stored, so the one exception is set
        // as the failure of each link. That makes `allStored` false below and keeps settleLinks
        // from removing the entry.
        recorded.journalFailure = std::current_exception();
        recorded.linkFailures.assign(links.size(), recorded.journalFailure);
    }
    if (recorded.journalFailure)
        error(QStringLiteral("No se pudo anotar el folio en el registro pendiente: ") +
                  salesFailureText(recorded.journalFailure),
              key);
    bool allStored = true;
    for (std::size_t i = 0; i < links.size(); ++i) {
        // A link with no matching place in the failure list counts as stored.
        const std::exception_ptr failure = i < recorded.linkFailures.size() ? recorded.linkFailures[i] : nullptr;
        noteLinkStored(links[i], failure);
        allStored = allStored && !failure;
    }
    // Throws when a link was not stored or not accepted, so the success line below is logged only
    // for a fully settled sale.
    VentaOutcome outcome = co_await settleLinks(key, corvaneId, std::move(links), allStored, QStringLiteral("enviada"));
    info(QStringLiteral("Venta registrada exitosamente en el ERP - Folio: ") +
             entry.links.front().erpFolio.value_or(QString()),
         key);
    co_return outcome;
}

// Posts the links first, even when the local write failed, so that the platform learns the folio
// as early as possible. The journal entry is removed only if both sides hold all links; either
// exception leaves it in place for the next push.
QCoro::Task<VentaOutcome> VentasPushService::settleLinks(QString key, qint64 corvaneId,
                                                         std::vector<DocumentoFoliosOrigen> links, bool allStored,
                                                         QString status) {
    const QString folio = links.empty() ? QString() : links.front().erpFolio.value_or(QString());
    bool allPosted = true;
    for (const DocumentoFoliosOrigen &link : links) {
        const Operation post = postOperation(link, key);
        const RetryResult result = co_await reintentos(post);
        // The result is awaited first, so all links are tried. If the first of two is refused and
        // the second accepted, `allPosted` is false and a later push posts both again.
        allPosted = allPosted && result.ok;
    }
    if (!allStored)
        throw Failure(QStringLiteral("La venta ") + key + QStringLiteral(" se registró en Velnor con folio ") + folio +
                      QStringLiteral(", pero su folio no se pudo guardar localmente; se guardará en la siguiente "
                                     "sincronización"));
    if (!allPosted)
        throw Failure(QStringLiteral("La venta ") + key + QStringLiteral(" se registró en Velnor con folio ") + folio +
                      QStringLiteral(", pero la plataforma no aceptó su folio; se enviará de nuevo en la siguiente "
                                     "sincronización"));
    // Both sides have the links by now, so a failed removal is not a failure of the sale. The
    // leftover entry merely makes a later push post the links once more.
    try {
        co_await store().removeJournalEntry(corvaneId);
    } catch (...) {
        error(QStringLiteral("No se pudo cerrar el registro pendiente de la venta: ") +
                  salesFailureText(std::current_exception()),
              key);
    }
    co_return VentaOutcome{status, int(links.size())};
}

// The flag is set only after the write has returned. If the write throws, it stays false and
// registerSale treats the sale as never posted.
QCoro::Task<void> VentasPushService::noteBeforePost(SaleRegistrationEntry entry, bool *written) {
    co_await store().putJournalEntry(std::move(entry));
    *written = true;
}

QCoro::Task<void> VentasPushService::noteReason(SaleRegistrationEntry entry) {
    const QString key = entry.noOrden;
    try {
        co_await store().putJournalEntry(std::move(entry));
    } catch (...) {
        // The entry written before the post stays: the sale is held all the same.
        error(QStringLiteral("No se pudo anotar el motivo en el registro pendiente: ") +
                  salesFailureText(std::current_exception()),
              key);
    }
}

QCoro::Task<void> VentasPushService::forgetPending(qint64 corvaneId, QString key) {
    try {
        co_await store().removeJournalEntry(corvaneId);
    } catch (...) {
        error(QStringLiteral("No se pudo cerrar el registro pendiente de la venta: ") +
                  salesFailureText(std::current_exception()),
              key);
    }
}

// Turns a failed write into false instead of an exception, so callers can go on with the next link
// or step and judge the result at the end.
QCoro::Task<bool> VentasPushService::sincronizarFolioLocal(DocumentoFoliosOrigen link) {
    std::exception_ptr failure;
    try {
        co_await store().insertLink(link);
    } catch (...) {
        failure = std::current_exception();
    }
    noteLinkStored(link, failure);
    co_return !failure;
}

// Shared by the single write and the combined one in registerSale; a null `failure` means the link
// was stored. The log key comes from the link, not from the order number.
void VentasPushService::noteLinkStored(const DocumentoFoliosOrigen &link, const std::exception_ptr &failure) {
    const QString key = linkKey(link);
    if (failure) {
        const QString text = salesFailureText(failure);
        error(QStringLiteral("Error sincronizando folio local: ") + text, key, text);
        return;
    }
    info(QStringLiteral("Folio sincronizado localmente: ") + link.erpFolio.value_or(QString()), key);
}

QCoro::Task<std::optional<DocumentoFoliosOrigen>> VentasPushService::getFolioRemoto(std::optional<qint64> corvaneId,
                                                                                    QString noOrden) {
    // No id means no question to ask. The empty answer does not lead to a post, because
    // registerSale refuses a sale without an id.
    if (!corvaneId)
        co_return std::nullopt;
    const FolioLookup lookup = co_await m_api.getFoliosByCorvaneId(*corvaneId);
    if (lookup.kind == FolioLookup::Kind::failed) {
        error(QStringLiteral("Error obteniendo folio remoto: ") + lookup.error, noOrden, lookup.error);
        // Without the platform's answer nobody knows whether the sale was registered already.
        throw Failure(QStringLiteral("No se pudo consultar en la plataforma si la venta ") + noOrden +
                      QStringLiteral(" ya tiene folio; se intentará en la siguiente sincronización: ") + lookup.error);
    }
    co_return lookup.first();
}

// Runs the operation up to kAttempts times and reports the end as a value, never by throwing the
// operation's failure. With three attempts it waits 500 ms before the second and 2000 ms before
// the third. The operation must be repeatable, since an attempt that failed may still have reached
// the other side.
QCoro::Task<VentasPushService::RetryResult> VentasPushService::reintentos(Operation operation) {
    // One wait for each attempt after the first: raising kAttempts without adding a value here
    // would read past the end of the array.
    static constexpr std::chrono::milliseconds kWaits[] = {500ms, 2000ms};
    RetryResult result;
    std::exception_ptr last;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            co_await SalesPause::wait(kWaits[attempt - 1]);
        last = nullptr;
        try {
            co_await operation();
        } catch (...) {
            last = std::current_exception();
        }
        if (!last) {
            result.ok = true;
            co_return result;
        }
    }
    // Reached only after the last attempt failed, so `last` holds that attempt's exception;
    // earlier ones were overwritten.
    result.lastError = salesFailureText(last);
    logError(QStringLiteral("Reintentos agotados (%1 intentos): ").arg(kAttempts) + result.lastError, kTitle, QString(),
             result.lastError);
    co_return result;
}

// The lambda holds its own copy of the sale and passes a fresh one to each call, so an attempt
// that moves its argument away leaves the next attempt intact. It also holds `this`, so it must
// not outlive the push service.
VentasPushService::Operation VentasPushService::cancelOperation(Venta venta) {
    return [this, venta]() { return cancelInErp(venta); };
}

VentasPushService::Operation VentasPushService::postOperation(DocumentoFoliosOrigen link, QString noOrden) {
    return [this, link, noOrden]() { return postLink(link, noOrden); };
}

// Copies the entry but only points to the flag: `written` must stay valid until the operation has
// run.
std::function<QCoro::Task<void>()> VentasPushService::beforePostOperation(SaleRegistrationEntry entry, bool *written) {
    return [this, entry, written]() { return noteBeforePost(entry, written); };
}

// Passes the journal write on to the ERP client, which is to call it just before the post. An
// override has to call `beforePost` too, or a lost answer would leave no entry to hold the sale.
QCoro::Task<std::vector<DocumentoFoliosOrigen>>
VentasPushService::postToErp(Venta venta, std::function<QCoro::Task<void>()> beforePost) {
    std::vector<DocumentoFoliosOrigen> links = co_await m_erp->postVenta(std::move(venta), std::move(beforePost));
    co_return links;
}

QCoro::Task<void> VentasPushService::cancelInErp(Venta venta) {
    co_await m_erp->cancelVenta(std::move(venta));
}

QCoro::Task<void> VentasPushService::postLink(DocumentoFoliosOrigen link, QString noOrden) {
    co_await m_api.postFolioSistemaOrigen(std::move(link), std::move(noOrden));
}

} // namespace corvane
