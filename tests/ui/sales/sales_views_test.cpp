// The sales table's cells and the log dialog's variants, from rows made by hand.

#include "core/log/app_logger.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/kit/kit_button.h"
#include "ui/sales/sale_detail_dialog.h"
#include "ui/sales/sale_log_dialog.h"
#include "ui/sales/sales_table_model.h"
#include "ui/theme/app_colors.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

// Searches all levels below root, so labels in nested panels are included. Callers look for texts
// in the list and do not depend on its order.
QStringList labelTexts(QWidget *root) {
    QStringList out;
    for (const QLabel *label : root->findChildren<QLabel *>())
        out << label->text();
    return out;
}

TEST(SalesTableModelTest, CellsAndBadges) {
    SaleRow registered;
    registered.noOrden = QStringLiteral("A-1");
    registered.folio = QStringLiteral("F-1");
    registered.folioErp = QStringLiteral("VTA-9");
    registered.estatus = QStringLiteral("t");
    registered.importeTotal = 1234.5;
    SaleRow emptyErp;
    emptyErp.noOrden = QStringLiteral("A-2");
    // Set but empty, unlike the held row, where it is never assigned. The first gives a blank cell
    // and the second a "-". An empty value does not count as registered either, so this row reads
    // "NO".
    emptyErp.folioErp = QString();
    emptyErp.estatus = QStringLiteral("X");
    SaleRow held;
    held.noOrden = QStringLiteral("A-3");
    held.held = HeldSale{3, QStringLiteral("A-3"), QDateTime(QDate(2025, 3, 30), QTime(8, 2)), QString()};

    SalesTableModel model;
    model.setRows({registered, emptyErp, held});
    struct Case {
        int row;
        int column;
        QString text;
        QColor badge; // invalid: no badge
    };
    using C = SalesTableModel::Column;
    // Also covers the fallbacks: a missing folio becomes "-", an amount never assigned becomes
    // "$0.00", and the status "X", which has no wording of its own, is shown as it is, while "t"
    // becomes "TERMINADA". A held sale shows its own badge in the registered column instead of
    // "SI" or "NO".
    const std::vector<Case> cases{
        {0, C::folio, QStringLiteral("F-1"), {}},
        {0, C::registrado, QStringLiteral("SI"), AppColors::successColor},
        {0, C::folioErp, QStringLiteral("VTA-9"), {}},
        {0, C::importe, QStringLiteral("$1,234.50"), {}},
        {0, C::estatus, QStringLiteral("TERMINADA"), {}},
        {1, C::folio, QStringLiteral("-"), {}},
        {1, C::registrado, QStringLiteral("NO"), AppColors::errorColor},
        {1, C::folioErp, QString(), {}},
        {1, C::importe, QStringLiteral("$0.00"), {}},
        {1, C::estatus, QStringLiteral("X"), {}},
        {2, C::registrado, SalesTableModel::kHeldBadge, AppColors::alertColor},
        {2, C::folioErp, QStringLiteral("-"), {}},
        {2, C::tipo, QStringLiteral("Venta"), AppColors::successColor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "/" << c.column);
        const QModelIndex index = model.index(c.row, c.column);
        EXPECT_EQ(index.data().toString(), c.text);
        if (c.badge.isValid()) {
            EXPECT_EQ(index.data(SalesTableModel::BadgeColorRole).value<QColor>(), c.badge);
        }
    }
    // The ERP folio is drawn in the normal text colour when there is one and in the pale grey when
    // it is empty.
    EXPECT_EQ(model.index(0, C::folioErp).data(Qt::ForegroundRole).value<QColor>(), AppColors::textColor);
    EXPECT_EQ(model.index(1, C::folioErp).data(Qt::ForegroundRole).value<QColor>(), AppColors::grisPalido);
    // The tooltip carries the time of the hold with the day first: 30 March 2025 reads
    // "30/03/2025".
    EXPECT_TRUE(model.index(2, C::registrado).data(Qt::ToolTipRole).toString().contains(QStringLiteral("30/03/2025")));
}

TEST(SaleLogDialogTest, StatusBoxHintAndReleaseByVariant) {
    // The log history is shared by the whole process. Entries left by another test could change
    // the counts and hide the hint checked below.
    AppLogger::instance().clearHistory();
    // The last argument ties an entry to a sale. The next entry uses "l-1", which must not be
    // found under "L-1".
    logError(QStringLiteral("Error procesando venta L-1: sin respuesta"), QStringLiteral("T"), QStringLiteral("L-1"));
    logInfo(QStringLiteral("otra venta"), QStringLiteral("T"), QStringLiteral("l-1"));
    SaleRow plain;
    plain.noOrden = QStringLiteral("L-9");
    // Copies the plain row, so it has no log entries either. The ERP folio alone turns the status
    // to success and removes the hint.
    SaleRow registered = plain;
    registered.folioErp = QStringLiteral("VTA-1");
    SaleRow held;
    held.noOrden = QStringLiteral("L-1");
    held.id = 1;
    held.held = HeldSale{1, QStringLiteral("L-1"), QDateTime(QDate(2025, 3, 30), QTime(8, 2)), QString()};

    EXPECT_EQ(SaleLogDialog::entriesOf(QStringLiteral("L-1")).size(), 1) << "letter case counts";

    const QString hint = QStringLiteral("No hay logs registrados para esta venta. Intenta sincronizarla nuevamente "
                                        "usando el campo de folio arriba.");
    struct Case {
        const char *name;
        SaleRow row;
        QString status;
        bool hint;
        bool release;
    };
    // The hint needs both no entries and no ERP folio, which only the first row has. The held row
    // has one entry and is the only one to offer the release.
    const std::vector<Case> cases{
        {"no link, no entries", plain, QStringLiteral("Error en Sincronización"), true, false},
        {"registered", registered, QStringLiteral("Sincronización Exitosa"), false, false},
        {"held", held, QStringLiteral("Venta retenida: revisar en el ERP"), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int released = 0;
        // With no parent, the dialog belongs to the unique_ptr, which also frees any confirmation
        // opened from it.
        std::unique_ptr<CustomDialog> dialog(SaleLogDialog::create(
            c.row, [&released] { ++released; }, nullptr));
        const QStringList texts = labelTexts(dialog.get());
        EXPECT_TRUE(texts.contains(c.status));
        EXPECT_EQ(texts.contains(hint), c.hint);
        // Compares two booleans, so rows without a release also prove that the button has another
        // label.
        EXPECT_EQ(dialog->confirmButton()->look().label == SaleLogDialog::kRelease, c.release);
        if (c.release) {
            // The release waits for the person's confirmation.
            dialog->pressConfirm();
            EXPECT_EQ(released, 0);
            auto *confirm = dialog->findChild<CustomDialog *>();
            ASSERT_NE(confirm, nullptr);
            EXPECT_EQ(confirm->confirmButton()->look().label, QStringLiteral("No está registrada en el ERP"));
            // The callback runs only on this second press, and once: the count was still 0 after
            // the first.
            confirm->pressConfirm();
            EXPECT_EQ(released, 1);
        }
    }
}

TEST(SaleDetailDialogTest, AmountsLinesAndQuantities) {
    Venta venta;
    venta.noOrden = QStringLiteral("D-1");
    // Only the total is given. Amounts left alone must still be printed, as "$0.00".
    venta.importeTotal = 116;
    std::unique_ptr<CustomDialog> bare(SaleDetailDialog::create(venta, nullptr));
    QStringList texts = labelTexts(bare.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("$116.00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("$0.00")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Folio ERP (Velnor):")));
    // Searches by the start of the heading, so a heading with a count of zero would fail as well
    // as one with lines.
    EXPECT_FALSE(texts.filter(QStringLiteral("Artículos (")).size());

    // Default lines are enough because only their number reaches the heading: three give
    // "Artículos (3)".
    venta.ventaDetalles.resize(3);
    // A single source document brings in the ERP folio row that the bare sale lacks.
    venta.documentoFoliosOrigen.resize(1);
    std::unique_ptr<CustomDialog> full(SaleDetailDialog::create(venta, nullptr));
    texts = labelTexts(full.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Artículos (3)")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Folio ERP (Velnor):")));

    // Whole quantities keep one decimal, and longer fractions are neither cut nor padded: 2
    // becomes "2.0" and 0.125 stays "0.125".
    for (const auto &[value, text] : std::vector<std::pair<double, QString>>{
             {2, QStringLiteral("2.0")}, {2.5, QStringLiteral("2.5")}, {0.125, QStringLiteral("0.125")}})
        EXPECT_EQ(SaleDetailDialog::quantity(value), text);
}

} // namespace
} // namespace corvane
