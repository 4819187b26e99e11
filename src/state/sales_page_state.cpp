#include "state/sales_page_state.h"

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

const QString kNoStore = QStringLiteral("Base de datos no inicializada");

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

SalesPageState::SalesPageState(DesktopVentasSyncService &engine, SnackbarService &messages, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_messages(messages) {}

QCoro::Task<std::vector<SaleRow>> SalesPageState::fetchPage(qint64 &total) {
    const qint64 empresaId = Preferences::empresaId();
    const qint64 sucursalId = Preferences::sucursalId();
    const SalesQuery q = m_query;
    std::vector<Venta> ventas;
    std::vector<SaleRow> rows;
    if (Configuration::useSyncService()) {
        std::shared_ptr<FirebirdBD> db = m_engine.firebirdDB();
        if (!db)
            throw Failure(kNoStore);
        FirebirdVentasFilter filter{q.noOrden, q.registrado, q.fechaInicio, q.fechaFin};
        total = co_await db->getVentasCount(empresaId, filter, sucursalId);
        ventas = co_await db->getVentas(empresaId, q.pageSize, q.page, sucursalId, filter);
        for (const Venta &v : ventas) {
            rows.push_back(rowOf(v));
            rows.back().folioErp = co_await db->getFolioErpByFolio(v.folio);
        }
    } else {
        std::shared_ptr<CorvaneErpBd> db = m_engine.sqliteDB();
        if (!db)
            throw Failure(kNoStore);
        VentasListFilter filter;
        if (!q.noOrden.isEmpty())
            filter.noOrden = q.noOrden;
        filter.registrado = q.registrado;
        if (q.fechaInicio)
            filter.fechaInicio = q.fechaInicio->startOfDay();
        if (q.fechaFin)
            filter.fechaFin = QDateTime(*q.fechaFin, QTime(23, 59, 59));
        ventas = co_await db->ventasDao().getList(empresaId, q.pageSize, q.page, sucursalId, filter);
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
        held = co_await m_engine.heldSales();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_loading = false;
    if (failure) {
        emit changed();
        m_messages.danger(QStringLiteral("Error al cargar las ventas desde BD local: ") + failureText(failure));
        co_return;
    }
    std::map<qint64, HeldSale> byId;
    for (HeldSale &h : held)
        byId.emplace(h.corvaneId, std::move(h));
    for (SaleRow &r : rows)
        if (r.id && byId.contains(*r.id))
            r.held = byId.at(*r.id);
    m_heldCount = int(byId.size());
    m_total = total;
    if (rows.empty())
        m_hasMore = false;
    else
        m_rows = std::move(rows);
    emit changed();
}

QCoro::Task<void> SalesPageState::nextPage() {
    const qint64 pages = (m_total + m_query.pageSize - 1) / std::max(1, m_query.pageSize);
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

QCoro::Task<void> SalesPageState::syncNow() {
    QPointer<SalesPageState> self(this);
    m_messages.showCustomSnackBar(QStringLiteral("Sincronizando ventas..."), true);
    const VentasSyncResult result = co_await m_engine.syncNow();
    if (!self)
        co_return;
    if (result.success) {
        m_messages.success(
            result.syncedCount < 1
                ? QStringLiteral("Sincronización completada: Sin ventas nuevas")
                : QStringLiteral("Sincronización completada: %1 ventas procesadas").arg(result.syncedCount));
    } else {
        m_messages.danger(QStringLiteral("Error en sincronización: ") +
                          result.error.value_or(QStringLiteral("Desconocido")));
    }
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
    const FolioSyncOutcome outcome = co_await m_engine.syncFolio(folio);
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
    if (!row.held || !row.id)
        co_return;
    std::exception_ptr failure;
    try {
        co_await m_engine.releaseHeldSale(*row.id, kReleaseReason);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_messages.danger(QStringLiteral("No se pudo liberar la venta ") + row.noOrden + QStringLiteral(": ") +
                          failureText(failure));
        co_return;
    }
    m_messages.success(QStringLiteral("Venta ") + row.noOrden +
                       QStringLiteral(" liberada: se registrará en la próxima sincronización"));
    co_await load();
}

QString SalesPageState::statusText(const std::optional<QString> &estatus) {
    if (!estatus)
        return QStringLiteral("-");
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
    const QString digits = QLocale(QLocale::English, QLocale::UnitedStates).toString(std::abs(v), 'f', 2);
    return (v < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

} // namespace corvane
