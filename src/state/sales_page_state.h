#pragma once

#include "core/constants/enums.h"
#include "sync/sales/folio_sync_outcome.h"
#include "sync/sales/held_sales.h"
#include "sync/sales/ventas_sync_result.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace corvane {

class DesktopVentasSyncService;
class SnackbarService;

// One sale as the sales page lists it: the members the table and the dialogs show, the ERP folio
// linked to its folio, and its hold when the registration journal holds it.
struct SaleRow {
    std::optional<qint64> id;
    std::optional<qint64> sucursalId;
    QString noOrden;
    std::optional<QString> folio;
    std::optional<double> descuentoImporte;
    std::optional<QString> estatus;
    std::optional<double> importeTotal;
    std::optional<QDateTime> fechaRegistro;
    std::optional<QDateTime> fechaOrden;
    std::optional<QString> registrado;
    std::optional<QString> folioErp;
    std::optional<HeldSale> held;

    bool isRegistered() const { return folioErp && !folioErp->isEmpty(); }
};

// The filters and the page of the sales list, read as they stand by every load.
struct SalesQuery {
    QString noOrden;                   // part of the order number, any letter case
    std::optional<QDate> fechaInicio;  // first order day
    std::optional<QDate> fechaFin;     // last order day
    std::optional<QString> registrado; // "S", "N" or none (all)
    int page = 1;                      // from 1
    int pageSize = 20;
};

// The state of the sales page: the sales of the local store of the mode (Firebird when the sync
// service is used, else SQLite) page by page with their ERP folio and hold, the manual pass of
// the sales engine, the one-folio sync and the release of a held sale. Every outcome reaches the
// user through the snack-bar service. Loads are not serialised: the last one to end sets the rows.
class SalesPageState : public QObject {
    Q_OBJECT
public:
    static inline const QString kReleaseReason =
        QStringLiteral("Confirmado por el usuario: la venta no está registrada en el ERP");

    static inline const QString kSyncing = QStringLiteral("Sincronizando ventas...");
    static inline const QString kNoStore = QStringLiteral("Base de datos no inicializada");

    using EngineSource = std::function<DesktopVentasSyncService *()>;
    SalesPageState(EngineSource engine, SnackbarService &messages, QObject *parent = nullptr);
    SalesPageState(DesktopVentasSyncService &engine, SnackbarService &messages, QObject *parent = nullptr);

    SalesQuery &query() { return m_query; }
    const std::vector<SaleRow> &rows() const { return m_rows; }
    qint64 totalCount() const { return m_total; }
    bool isLoading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    int held() const { return m_heldCount; }

    // Loads the current page with the current filters (the rows are emptied first).
    QCoro::Task<void> load();
    // Next or previous page when there is one, then a load.
    QCoro::Task<void> nextPage();
    QCoro::Task<void> previousPage();
    // A manual pass of the sales engine (with the stores it holds), 500 ms, its outcome, then a load.
    QCoro::Task<void> syncNow();
    // The one-folio sync of a typed folio (trimmed). True when the push ran (the field is
    // emptied and the list reloaded).
    QCoro::Task<bool> syncFolio(QString typed);
    // Hands a held sale back to the next pass, after a person confirmed it is not in the ERP.
    QCoro::Task<void> releaseHeld(SaleRow row);

    // Display helpers of the table and dialogs.
    static QString statusText(const std::optional<QString> &estatus);
    static QString currency(const std::optional<double> &amount);
    // The message of a manual pass: "completada" only for a pass that completed.
    static std::pair<SnackBarType, QString> syncNowMessage(const VentasSyncResult &result);
    // The message of a one-folio outcome: its kind and text.
    static std::pair<SnackBarType, QString> folioMessage(const QString &folio, const FolioSyncOutcome &outcome);

signals:
    void changed();

private:
    QCoro::Task<std::vector<SaleRow>> fetchPage(qint64 &total);
    EngineSource m_engine;
    SnackbarService &m_messages;
    SalesQuery m_query;
    std::vector<SaleRow> m_rows;
    qint64 m_total = 0;
    bool m_loading = false;
    bool m_hasMore = true;
    int m_heldCount = 0;
};

} // namespace corvane
