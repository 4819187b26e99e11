/*
 * Feeds the sales list and turns the outcome of engine actions into snack-bar messages. Everything
 * meets in load(): it gets a page from fetchPage, marks the rows the engine holds, stores them and
 * emits changed(); paging, the manual pass, the folio sync and the release of a held sale end in
 * it when the list may have changed. These are coroutines that can outlive the page, so a QPointer
 * is checked after a wait before members are used again.
 */
#include "state/sales_page_state.h"

#include "core/async/pauses.h"
#include "core/helpers/failure.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/snackbar_service.h"
#include "store/firebird/firebird_bd.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/ventas_dao.h"
#include "sync/sales/desktop_ventas_sync_service.h"

#include <QLocale>
#include <QPointer>

#include <cmath>
#include <map>

namespace corvane {

namespace {

using namespace std::chrono_literals;

// Prefers sucursalApiId and falls back to sucursalId. The folioErp and held members stay unset
// here: fetchPage looks up the first for each sale and load() fills in the second.
SaleRow rowOf(const Venta &v) {
    SaleRow r;
    r.id = v.id;
    r.sucursalId = v.sucursalApiId ? v.sucursalApiId : v.sucursalId;
    r.noOrden = v.noOrden;
    r.folio = v.folio;
    r.descuentoImporte = v.descuentoImporte;
    r.estatus = v.estatus;
    r.importeTotal = v.importeTotal;
    r.fechaRegistro = v.fechaRegistro;
    r.fechaOrden = v.fechaOrden;
    r.registrado = v.registrado;
    return r;
}

} // namespace

// The source is called anew by each operation rather than once here, so a replaced engine is
// picked up; it may return null, which callers must handle.
SalesPageState::SalesPageState(EngineSource engine, SnackbarService &messages, QObject *parent)
    : QObject(parent)
    , m_engine(std::move(engine))
    , m_messages(messages) {}

// Wraps a fixed engine in a source. Only its address is kept, so the engine must outlive this
// page.
SalesPageState::SalesPageState(DesktopVentasSyncService &engine, SnackbarService &messages, QObject *parent)
    : SalesPageState([&engine] { return &engine; }, messages, parent) {}

QCoro::Task<std::vector<SaleRow>> SalesPageState::fetchPage(qint64 &total) {
    const qint64 empresaId = Preferences::empresaId();
    const qint64 sucursalId = Preferences::sucursalId();
    // A copy, so edits to the filters or page during the waits cannot mix two queries in one
    // result.
    const SalesQuery q = m_query;
    std::vector<Venta> ventas;
    std::vector<SaleRow> rows;
    DesktopVentasSyncService *engine = m_engine();
    if (!engine)
        throw Failure(kNoStore);
    if (Configuration::useSyncService()) {
        std::shared_ptr<FirebirdBD> db = engine->firebirdDB();
        if (!db)
            throw Failure(kNoStore);
        FirebirdVentasFilter filter{q.noOrden, q.registrado, q.fechaInicio, q.fechaFin};
        // Counts all sales matching the filter, not just this page, which lets nextPage work out
        // the number of pages.
        total = co_await db->getVentasCount(empresaId, filter, sucursalId);
        ventas = co_await db->getVentas(empresaId, q.pageSize, q.page, sucursalId, filter);
        for (const Venta &v : ventas) {
            rows.push_back(rowOf(v));
            rows.back().folioErp = co_await db->getFolioErpByFolio(v.folio);
        }
    } else {
        std::shared_ptr<CorvaneErpBd> db = engine->sqliteDB();
        if (!db)
            throw Failure(kNoStore);
        VentasListFilter filter;
        if (!q.noOrden.isEmpty())
            filter.noOrden = q.noOrden;
        filter.registrado = q.registrado;
        // Days become times here: 3 May to 3 May covers 00:00:00 to 23:59:59, so the last day is
        // included.
        if (q.fechaInicio)
            filter.fechaInicio = q.fechaInicio->startOfDay();
        if (q.fechaFin)
            filter.fechaFin = QDateTime(*q.fechaFin, QTime(23, 59, 59));
        ventas = co_await db->ventasDao().getList(empresaId, q.pageSize, q.page, sucursalId, filter);
        // In this mode the total is only the number of rows on the page, so nextPage depends on
        // m_hasMore to go further.
        total = qint64(ventas.size());
        for (const Venta &v : ventas) {
            rows.push_back(rowOf(v));
            rows.back().folioErp = co_await db->ventasDao().getFolioErpByFolio(v.folio);
        }
    }
    co_return rows;
}

QCoro::Task<void> SalesPageState::load() {
    QPointer<SalesPageState> self(this);
    m_rows.clear();
    // Reset for each load, so an empty page seen under earlier filters does not block paging under
    // new ones.
    m_hasMore = true;
    m_loading = true;
    emit changed();
    std::exception_ptr failure;
    qint64 total = 0;
    std::vector<SaleRow> rows;
    std::vector<HeldSale> held;
    try {
        rows = co_await fetchPage(total);
        if (!self)
            co_return;
        if (DesktopVentasSyncService *engine = m_engine())
            held = co_await engine->heldSales();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_loading = false;
    if (failure) {
        // After a failure the list stays empty, while the total and the held count keep their
        // values from the last successful load.
        emit changed();
        m_messages.danger(QStringLiteral("Error al cargar las ventas desde BD local: ") + failureText(failure));
        co_return;
    }
    std::map<qint64, HeldSale> byId;
    // Indexed by id for the match below; if an id came twice, emplace would keep the first hold.
    for (HeldSale &h : held)
        byId.emplace(h.corvaneId, std::move(h));
    for (SaleRow &r : rows)
        if (r.id && byId.contains(*r.id))
            r.held = byId.at(*r.id);
    // Counts the held sales the engine reports, including those not on this page.
    m_heldCount = int(byId.size());
    m_total = total;
    if (rows.empty())
        m_hasMore = false;
    else
        m_rows = std::move(rows);
    emit changed();
}

QCoro::Task<void> SalesPageState::nextPage() {
    // Rounds up: 45 sales at 20 a page give (45 + 19) / 20 = 3 pages. The max avoids a division by
    // zero.
    const qint64 pages = (m_total + m_query.pageSize - 1) / std::max(1, m_query.pageSize);
    // Either test is enough. In SQLite mode a full first page of 20 gives pages = 1, yet m_hasMore
    // lets page 2 be tried; an empty page then clears the flag and paging stops.
    if ((m_hasMore && !m_loading) || m_query.page < pages) {
        ++m_query.page;
        co_await load();
    }
}

QCoro::Task<void> SalesPageState::previousPage() {
    if (m_query.page > 1) {
        --m_query.page;
        co_await load();
    }
}

// Success needs both the flag and the completed kind, so a skipped pass is shown as an error. A
// missing or empty error text becomes "Desconocido".
std::pair<SnackBarType, QString> SalesPageState::syncNowMessage(const VentasSyncResult &result) {
    if (result.success && result.kind == PassOutcomeKind::completed)
        return {SnackBarType::success,
                result.syncedCount < 1
                    ? QStringLiteral("Sincronización completada: Sin ventas nuevas")
                    : QStringLiteral("Sincronización completada: %1 ventas procesadas").arg(result.syncedCount)};
    const QString error = result.error && !result.error->isEmpty() ? *result.error : QStringLiteral("Desconocido");
    return {SnackBarType::danger, QStringLiteral("Error en sincronización: ") + error};
}

QCoro::Task<void> SalesPageState::syncNow() {
    QPointer<SalesPageState> self(this);
    m_messages.showCustomSnackBar(kSyncing, true);
    VentasSyncResult result;
    try {
        // No engine and a thrown exception both become a result, so the user gets a message and
        // the list is reloaded either way.
        if (DesktopVentasSyncService *engine = m_engine())
            result = co_await engine->syncNow();
        else
            result = VentasSyncResult{kNoStore, false, 0, 0, PassOutcomeKind::skipped};
    } catch (...) {
        result = VentasSyncResult{failureText(std::current_exception()), false, 0, 0, PassOutcomeKind::failed};
    }
    co_await Pauses::pause(500ms);
    // One check covers both the pass and the pause, since no member is used between them.
    if (!self)
        co_return;
    const auto [type, text] = syncNowMessage(result);
    m_messages.showCustomSnackBar(text, true, 2, type);
    if (result.heldCount > 0)
        m_messages.showCustomSnackBar(
            QStringLiteral("%1 ventas retenidas: revisa en el ERP si quedaron registradas").arg(result.heldCount), true,
            2, SnackBarType::alert);
    co_await load();
}

std::pair<SnackBarType, QString> SalesPageState::folioMessage(const QString &folio, const FolioSyncOutcome &outcome) {
    switch (outcome.kind) {
    case FolioSyncKind::registered:
        return {SnackBarType::success,
                QStringLiteral("Folio ") + folio + QStringLiteral(" registrado exitosamente en ERP")};
    case FolioSyncKind::cancellationRegistered:
        return {SnackBarType::success,
                QStringLiteral("Folio ") + folio + QStringLiteral(" actualizado: Cancelación registrada en ERP")};
    case FolioSyncKind::alreadyLinked:
        return {SnackBarType::success, outcome.text};
    case FolioSyncKind::skipped:
        return {SnackBarType::info, outcome.text};
    case FolioSyncKind::held:
        return {SnackBarType::alert, QStringLiteral("Folio ") + folio +
                                         QStringLiteral(" retenido: no se sabe si el ERP lo registró. Revísalo en el "
                                                        "ERP antes de liberarlo desde Ver logs.")};
    case FolioSyncKind::failed:
        break;
    }
    // The look-ups before the push give their own final text; a failed push is in the log.
    static const QStringList ownTexts{QStringLiteral("No se encontró el folio "),
                                      QStringLiteral("No se pudieron obtener los detalles del folio "),
                                      QStringLiteral("Error al sincronizar folio: ")};
    // A text with one of these openings is shown unchanged, and syncFolio relies on that to
    // recognise a stop before the push. Rewording the openings here or in the engine changes which
    // folios count as pushed.
    for (const QString &own : ownTexts)
        if (outcome.text.startsWith(own))
            return {SnackBarType::danger, outcome.text};
    return {SnackBarType::danger, QStringLiteral("Error al sincronizar folio ") + folio +
                                      QStringLiteral(". Revisa los logs para más detalles.")};
}

QCoro::Task<bool> SalesPageState::syncFolio(QString typed) {
    QPointer<SalesPageState> self(this);
    const QString folio = typed.trimmed();
    if (folio.isEmpty()) {
        m_messages.showCustomSnackBar(QStringLiteral("Por favor ingresa un folio"), true);
        co_return false;
    }
    m_messages.showCustomSnackBar(QStringLiteral("Verificando folio ") + folio + QStringLiteral("..."), true);
    DesktopVentasSyncService *engine = m_engine();
    // Stands when there is no engine. Its opening is one of folioMessage's own texts, so it is
    // shown as it is, pushed becomes false and the list is not reloaded.
    FolioSyncOutcome outcome{FolioSyncKind::failed, QStringLiteral("Error al sincronizar folio: ") + kNoStore, {}};
    if (engine)
        outcome = co_await engine->syncFolio(folio);
    if (!self)
        co_return false;
    const auto [type, text] = folioMessage(folio, outcome);
    // Only the stops before the push leave the list and the field as they were.
    const bool pushed =
        !(outcome.kind == FolioSyncKind::alreadyLinked &&
          outcome.text.endsWith(QStringLiteral("). Sin cambios detectados."))) &&
        !(outcome.kind == FolioSyncKind::failed && type == SnackBarType::danger && text == outcome.text);
    m_messages.showCustomSnackBar(text, true, 2, type);
    if (pushed)
        co_await load();
    co_return pushed;
}

QCoro::Task<void> SalesPageState::releaseHeld(SaleRow row) {
    QPointer<SalesPageState> self(this);
    // Without a hold or an id there is nothing to release, and the call ends with no message.
    if (!row.held || !row.id)
        co_return;
    std::exception_ptr failure;
    try {
        DesktopVentasSyncService *engine = m_engine();
        if (!engine)
            throw Failure(kNoStore);
        co_await engine->releaseHeldSale(*row.id, kReleaseReason);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_messages.danger(QStringLiteral("No se pudo liberar la venta ") + row.noOrden + QStringLiteral(": ") +
                          failureText(failure));
        // Returns without a reload, so the row keeps showing its hold after a failed release.
        co_return;
    }
    m_messages.success(QStringLiteral("Venta ") + row.noOrden +
                       QStringLiteral(" liberada: se registrará en la próxima sincronización"));
    co_await load();
}

QString SalesPageState::statusText(const std::optional<QString> &estatus) {
    if (!estatus)
        return QStringLiteral("-");
    // Letter case is ignored, so "p" also gives "PENDIENTE"; an unknown status is returned as
    // stored.
    const QString up = estatus->toUpper();
    if (up == QLatin1String("P"))
        return QStringLiteral("PENDIENTE");
    if (up == QLatin1String("T"))
        return QStringLiteral("TERMINADA");
    if (up == QLatin1String("C"))
        return QStringLiteral("CANCELADA");
    return *estatus;
}

QString SalesPageState::currency(const std::optional<double> &amount) {
    const double v = amount.value_or(0.0);
    // Formats the absolute value so that the sign goes before the dollar: -1234.5 gives
    // "-$1,234.50". A missing amount gives "$0.00".
    const QString digits = QLocale(QLocale::English, QLocale::UnitedStates).toString(std::abs(v), 'f', 2);
    return (v < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

} // namespace corvane
