/*
 * Carries out the sales header's actions that need application-wide services: the manual pass,
 * switching the periodic passes, and the facts for the information dialog. Both ways of running a
 * pass first hand the current Firebird and SQLite stores to the engine. The periodic switch waits
 * for the save and returns early when it fails, leaving the engine as it was.
 */
#include "state/sales_header_actions.h"

#include "core/helpers/failure.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/sales_header_model.h"
#include "state/sales_page_state.h"
#include "state/settings_rows.h"
#include "state/snackbar_service.h"
#include "state/sync_bar_actions.h"
#include "state/sync_service_status.h"
#include "state/ui_state.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "sync/sales/desktop_ventas_sync_service.h"

#include <QDebug>
#include <QPointer>

namespace corvane {

SalesHeaderActions::SalesHeaderActions(AppContext &context, SalesPageState &page, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_page(page) {}

// An existing row is copied whole and only its valor changes, say from "N" to "S"; a missing one
// gets the signed-in company and branch ids and the row name that the header model looks up.
Configuracion SalesHeaderActions::switched(std::optional<Configuracion> row, bool on) {
    Configuracion out;
    if (row) {
        out = *row;
    } else {
        out.empresaApiId = Preferences::empresaId();
        out.sucursalApiId = Preferences::sucursalId();
        out.nombre = SalesHeaderView::kSalesRow;
    }
    out.valor = on ? QStringLiteral("S") : QStringLiteral("N");
    return out;
}

QCoro::Task<void> SalesHeaderActions::syncNow() {
    AppStores &stores = m_context.stores();
    m_context.engines().handSalesStores(stores.sharedFirebird(), stores.sharedSqlite());
    co_await m_page.syncNow();
}

QCoro::Task<void> SalesHeaderActions::startPeriodicSync(std::optional<Configuracion> row) {
    // A local reference, so the steps after the wait do not touch this object, which may be gone
    // by then; the context must outlive the coroutine.
    AppContext &context = m_context;
    if (!co_await context.settings().saveConfigAndRefresh(switched(std::move(row), true)))
        co_return;
    AppStores &stores = context.stores();
    context.engines().handSalesStores(stores.sharedFirebird(), stores.sharedSqlite());
    context.engines().startSalesPeriodic();
    context.messages().success(SyncBarActions::kSalesStarted.arg(Configuration::syncVentasInterval()));
}

QCoro::Task<void> SalesHeaderActions::stopSync(std::optional<Configuracion> row) {
    AppContext &context = m_context;
    if (!co_await context.settings().saveConfigAndRefresh(switched(std::move(row), false)))
        co_return;
    // Comes after the save: the other way round, a failed save would leave a stopped timer beside
    // a row still saying "S".
    context.engines().stopSalesPeriodic();
    context.messages().showCustomSnackBar(SyncBarActions::kSalesStopped, true, 2, SnackBarType::info);
}

QCoro::Task<std::optional<QDateTime>> SalesHeaderActions::lastSync() {
    // The shared pointer keeps the store alive while the query runs, even if the context lets go
    // of it meanwhile.
    const std::shared_ptr<CorvaneErpBd> db = m_context.stores().sharedSqlite();
    if (!db)
        co_return std::nullopt;
    std::vector<Configuracion> rows;
    try {
        rows = co_await db->configuracionesDao().getList(Preferences::empresaId(), Preferences::sucursalId());
    } catch (...) {
        qWarning().noquote() << "No se pudo leer la última sincronización de ventas:"
                             << failureText(std::current_exception());
        co_return std::nullopt;
    }
    QString value;
    for (const Configuracion &row : rows) {
        if (row.nombre == DesktopVentasSyncService::kStampRow) {
            value = row.valor;
            break;
        }
    }
    if (value.isEmpty())
        co_return std::nullopt;
    // Both ISO forms are tried, so a stamp with or without milliseconds is read; anything else is
    // logged and counts as no date.
    QDateTime last = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!last.isValid())
        last = QDateTime::fromString(value, Qt::ISODate);
    if (!last.isValid()) {
        qWarning().noquote() << "Fecha de última sincronización de ventas no válida:" << value;
        co_return std::nullopt;
    }
    co_return last;
}

QList<SyncInfoLine> SalesHeaderActions::infoLines(std::optional<QDateTime> last) {
    // With the sync service in use, last is ignored and the lines come from the service's state
    // alone.
    if (m_context.ui().useSyncService())
        return SyncInfoLines::service(SyncInfoLines::serviceState(m_context.syncServiceStatus().value()));
    return SyncInfoLines::sales(last, Configuration::syncVentasInterval());
}

} // namespace corvane
