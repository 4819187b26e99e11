/*
 * Turns a sale record into the body of a read-only dialog. content() fills a scrolling column from
 * top to bottom with boxed sections of label and value rows, followed by one card per sale line,
 * and create() wraps that body in a dialog with a single close button. Optional fields that are
 * absent appear as a dash or as zero, so a partly filled sale can still be displayed. Nothing here
 * changes the sale or shows the dialog; the caller does the showing.
 */
#include "ui/sales/sale_detail_dialog.h"

#include "core/async/clock.h"
#include "state/sales_page_state.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/sales/sale_dialog_parts.h"
#include "ui/theme/app_colors.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int kLabelWidth = 120;

// Fixes one label width for the dialog, so the values line up across its separate sections.
QWidget *row(const QString &label, const QString &value, bool highlight = false) {
    return SaleDialogParts::infoRow(label, value, kLabelWidth, highlight);
}

// Only an absent value becomes a dash; a present but empty text stays empty.
QString orDash(const std::optional<QString> &text) {
    return text.value_or(QStringLiteral("-"));
}

// One sale line as a bordered card: name and bold total on the first row, then key, quantity and
// unit price across both columns below. The returned card has no parent until the caller adds it
// to a layout.
QWidget *lineCard(const VentaDetalle &line) {
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("saleLineCard"));
    // The rule is tied to the object name because QLabel is a QFrame too: a rule for QFrame would
    // draw a border around each label inside the card. Rename both together.
    card->setStyleSheet(QStringLiteral("#saleLineCard { border: 1px solid %1; border-radius: 8px; }")
                            .arg(AppColors::fieldBorder.name()));
    auto *grid = new QGridLayout(card);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->addWidget(new QLabel(line.nombreArticulo), 0, 0);
    auto *total = new QLabel(SalesPageState::currency(line.precioTotal));
    total->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(AppColors::buttonPrimary.name()));
    grid->addWidget(total, 0, 1, Qt::AlignRight);
    // The three values go through a single arg() call, so a "%" followed by a digit in an article
    // key is not taken for a placeholder.
    auto *facts = new QLabel(QStringLiteral("Clave: %1    Cant: %2    P.U.: %3")
                                 .arg(line.claveArticulo.value_or(QStringLiteral("-")),
                                      line.cantidad ? SaleDetailDialog::quantity(*line.cantidad) : QStringLiteral("-"),
                                      SalesPageState::currency(line.precioUnitario)));
    facts->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::gris.name()));
    grid->addWidget(facts, 1, 0, 1, 2);
    return card;
}

} // namespace

QString SaleDetailDialog::quantity(double value) {
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as 0.3. The 'g'
    // format also drops trailing zeros, so 12.50 becomes 12.5.
    QString text = QString::number(value, 'g', 15);
    // A whole number such as 3 gets ".0", while 1e+20 already has an exponent and would become
    // malformed with a suffix.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QWidget *SaleDetailDialog::content(const Venta &venta) {
    QVBoxLayout *column = nullptr;
    // scrollingBody() sets column through its reference parameter, so it has to run before
    // anything is added.
    QWidget *body = SaleDialogParts::scrollingBody(700, 700, column);
    auto *folio = new QLabel(QStringLiteral("Folio: ") + orDash(venta.folio));
    folio->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::gris.name()));
    column->addWidget(folio);

    QList<QWidget *> general{row(QStringLiteral("Folio"), orDash(venta.folio)),
                             row(QStringLiteral("No. Orden"), venta.noOrden)};
    // Just the first origin document supplies the ERP folio. Without origin documents the whole
    // row is left out, whereas a document lacking a folio shows a dash. The list is built in steps
    // so that this row keeps its place after the order number.
    if (!venta.documentoFoliosOrigen.empty())
        general << row(QStringLiteral("Folio ERP (Velnor)"), orDash(venta.documentoFoliosOrigen.front().erpFolio),
                       true);
    // Only the exact code "P" reads as Pedido; any other value is shown as Venta.
    general << row(QStringLiteral("Tipo Documento"),
                   venta.tipoDocumento == QLatin1String("P") ? QStringLiteral("Pedido") : QStringLiteral("Venta"))
            << row(QStringLiteral("Fecha"),
                   venta.fechaOrden.value_or(Clock::nowLocal()).toString(QStringLiteral("dd/MM/yyyy HH:mm")))
            << row(QStringLiteral("Estatus"), orDash(venta.estatus));
    column->addWidget(SaleDialogParts::section(QStringLiteral("Información General"), general));

    column->addWidget(SaleDialogParts::section(
        QStringLiteral("Cliente"), {row(QStringLiteral("Nombre"), orDash(venta.nombreCliente)),
                                    row(QStringLiteral("RFC"), orDash(venta.rfcCliente)),
                                    row(QStringLiteral("Cliente ID"),
                                        venta.clienteId ? QString::number(*venta.clienteId) : QStringLiteral("-"))}));

    // The record's total includes taxes, so the subtotal is derived: a total of 1160 with taxes of
    // 160 shows 1000. The discount is displayed on its own and does not enter that subtraction. A
    // missing total or tax counts as 0.
    const double total = venta.importeTotal.value_or(0.0);
    const double impuestos = venta.impuestos.value_or(0.0);
    column->addWidget(SaleDialogParts::section(
        QStringLiteral("Importes"), {row(QStringLiteral("Subtotal"), SalesPageState::currency(total - impuestos)),
                                     row(QStringLiteral("Impuestos"), SalesPageState::currency(impuestos)),
                                     row(QStringLiteral("Descuento"), SalesPageState::currency(venta.descuentoImporte)),
                                     row(QStringLiteral("Total"), SalesPageState::currency(total), true)}));

    if (!venta.ventaDetalles.empty()) {
        column->addWidget(SaleDialogParts::title(QStringLiteral("Artículos (%1)").arg(venta.ventaDetalles.size())));
        for (const VentaDetalle &line : venta.ventaDetalles)
            column->addWidget(lineCard(line));
    }
    // The stretch takes up spare height, so a short sale stays packed at the top instead of
    // spreading its sections apart.
    column->addStretch();
    return body;
}

// The body and the dialog share the 700 limit; change both together.
CustomDialog *SaleDetailDialog::create(const Venta &venta, QWidget *parent) {
    CustomDialogOptions options;
    options.title = kTitle;
    options.content = content(venta);
    options.maxWidth = 700;
    options.closeOnOutsideTap = true;
    options.textConfirm = QStringLiteral("Cerrar");
    options.showCancel = false;
    return new CustomDialog(options, parent);
}

} // namespace corvane
