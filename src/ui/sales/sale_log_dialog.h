#pragma once

#include "state/sales_page_state.h"

#include "core/log/app_logger.h"

#include <QList>

#include <functional>

class QWidget;

namespace corvane {

class CustomDialog;

// The log dialog of a sale: its registration state (registered, not registered, or held until a
// person checks the ERP), the log entries whose key holds its order number, and its data. A held
// sale's dialog offers the release, behind a confirmation that the sale is not in the ERP.
class SaleLogDialog {
public:
    static inline const QString kTitle = QStringLiteral("Logs de Sincronización");
    static inline const QString kRelease = QStringLiteral("Liberar venta");

    // The entries of the history whose key contains the order number (letter case counts).
    static QList<LogEntry> entriesOf(const QString &noOrden);
    // The body of the dialog for a row and its entries.
    static QWidget *content(const SaleRow &row, const QList<LogEntry> &entries);
    // The dialog (not shown); `release` runs after the person confirmed.
    static CustomDialog *create(const SaleRow &row, std::function<void()> release, QWidget *parent);
    // The confirmation asked before a release.
    static CustomDialog *confirmRelease(const SaleRow &row, std::function<void()> release, QWidget *parent);
};

} // namespace corvane
