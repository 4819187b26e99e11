/*
 * Explains how a sale's registration went and lets a person release a held one. content() puts a
 * status box first, then the matching log entries, then the sale's own data. For a held sale with
 * a release callback, create() links two dialogs: confirming the first opens the second, and
 * confirming that closes the first and runs the callback. Otherwise the dialog has just a close
 * button.
 */
#include "ui/sales/sale_log_dialog.h"

#include "ui/dialogs/custom_dialog.h"
#include "ui/sales/sale_dialog_parts.h"
#include "ui/theme/app_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace corvane {

namespace {

const QString kDateTime = QStringLiteral("dd/MM/yyyy HH:mm");

// A special kind marks an entry as an error even when its level is lower. Everything else,
// warnings included, gets the success look.
bool isErrorEntry(const LogEntry &e) {
    return e.level == LogLevel::error || e.kind != LogEntryKind::plain;
}

// Colour and mark both follow isErrorEntry(), so a red border cannot appear next to a tick.
QWidget *entryCard(const LogEntry &e) {
    const QColor color = isErrorEntry(e) ? AppColors::errorColor : AppColors::successColor;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("saleLogCard"));
    card->setStyleSheet(QStringLiteral("#saleLogCard { border: 1px solid %1; border-radius: 8px; }").arg(color.name()));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(12, 8, 12, 8);
    auto *icon = new QLabel(isErrorEntry(e) ? QStringLiteral("✕") : QStringLiteral("✓"));
    icon->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(color.name()));
    auto *text = new QLabel(e.message);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return card;
}

QWidget *statusOf(const SaleRow &row) {
    // Held is tested before registered, so a row with both shows the warning that someone must
    // look in the ERP.
    if (row.held) {
        // An empty reason gets a default text saying that the program stopped while the sale was
        // being sent.
        const QString motivo = row.held->motivo.isEmpty()
                                   ? QStringLiteral("el programa se detuvo mientras la venta se enviaba")
                                   : row.held->motivo;
        return SaleDialogParts::statusBox(
            AppColors::alertColor, QStringLiteral("Venta retenida: revisar en el ERP"),
            {QStringLiteral("Se envió la venta al ERP pero no se supo si quedó registrada, así que no se "
                            "volverá a enviar sola."),
             QStringLiteral("Una persona debe buscar en el ERP la venta con el No. Orden ") + row.noOrden +
                 QStringLiteral(". Si ya está registrada, no la liberes. Si no lo está, libérala y se "
                                "registrará en la próxima sincronización."),
             QStringLiteral("Retenida desde: ") + row.held->since.toLocalTime().toString(kDateTime),
             QStringLiteral("Motivo: ") + motivo});
    }
    if (row.isRegistered())
        return SaleDialogParts::statusBox(AppColors::successColor, QStringLiteral("Sincronización Exitosa"),
                                          {QStringLiteral("La venta se registró correctamente en el ERP"),
                                           QStringLiteral("Folio ERP: ") + *row.folioErp});
    // Reached by rows that are neither held nor registered, whether or not an attempt has been
    // logged.
    return SaleDialogParts::statusBox(AppColors::errorColor, QStringLiteral("Error en Sincronización"),
                                      {QStringLiteral("No se pudo registrar la venta en el ERP")});
}

} // namespace

QList<LogEntry> SaleLogDialog::entriesOf(const QString &noOrden) {
    QList<LogEntry> out;
    // Every string contains the empty string, so the separate key test is what keeps entries
    // without a key out when noOrden is empty. Matches keep the order of the history and are
    // copied into the result.
    for (const LogEntry &e : AppLogger::instance().history())
        if (!e.key.isEmpty() && e.key.contains(noOrden))
            out.append(e);
    return out;
}

// Takes the entries as an argument instead of reading the logger, so the body depends only on what
// is passed in.
QWidget *SaleLogDialog::content(const SaleRow &row, const QList<LogEntry> &entries) {
    QVBoxLayout *column = nullptr;
    QWidget *body = SaleDialogParts::scrollingBody(700, 600, column);
    auto *folio = new QLabel(QStringLiteral("Folio: ") + row.folio.value_or(QStringLiteral("-")));
    folio->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::gris.name()));
    column->addWidget(folio);
    column->addWidget(statusOf(row));
    // Three outcomes: entries are listed if there are any; without them, a sale that is neither
    // registered nor held gets a hint to synchronise again; a registered or held one gets no
    // section, as its status box already explains it.
    if (!entries.isEmpty()) {
        column->addWidget(SaleDialogParts::title(QStringLiteral("Historial de Logs")));
        for (const LogEntry &e : entries)
            column->addWidget(entryCard(e));
    } else if (!row.isRegistered() && !row.held) {
        column->addWidget(SaleDialogParts::statusBox(
            AppColors::alertColor, QString(),
            {QStringLiteral("No hay logs registrados para esta venta. Intenta sincronizarla nuevamente usando el "
                            "campo de folio arriba.")}));
    }
    column->addWidget(SaleDialogParts::title(QStringLiteral("Información de la Venta")));
    // The registration time is formatted as stored, unlike the held time above, which is first
    // converted to local time.
    const QString fecha = row.fechaRegistro ? row.fechaRegistro->toString(kDateTime) : QStringLiteral("-");
    // The state row tests registrado for "S" itself, while the status box goes by isRegistered();
    // a change to what counts as registered concerns both.
    for (const auto &[label, value] : QList<std::pair<QString, QString>>{
             {QStringLiteral("Folio Corvane"), row.folio.value_or(QStringLiteral("-"))},
             {QStringLiteral("No. Orden"), row.noOrden},
             {QStringLiteral("Estado"),
              row.registrado == QLatin1String("S") ? QStringLiteral("Registrado") : QStringLiteral("No Registrado")},
             {QStringLiteral("Fecha de Registro"), fecha}})
        column->addWidget(SaleDialogParts::infoRow(label, value, 150));
    column->addStretch();
    return body;
}

CustomDialog *SaleLogDialog::create(const SaleRow &row, std::function<void()> release, QWidget *parent) {
    CustomDialogOptions options;
    options.title = kTitle;
    options.content = content(row, entriesOf(row.noOrden));
    options.maxWidth = 700;
    options.closeOnOutsideTap = true;
    // An empty callback counts as false, so a held sale without one falls through to the plain
    // dialog, with no button that would do nothing.
    if (row.held && release) {
        options.textConfirm = kRelease;
        options.textCancel = QStringLiteral("Cerrar");
        // The first dialog has to survive its own confirm button, because the person may still
        // back out of the second; the inner callback closes it.
        options.keepOpen = true;
        // The handler must be in the options before the dialog is built, yet it needs that dialog.
        // This shared slot is captured while empty and filled after construction. The QPointer
        // inside turns null if the dialog is destroyed, and since it owns nothing, dialog and
        // handler do not keep each other alive.
        auto shown = std::make_shared<QPointer<CustomDialog>>();
        // The row is captured by value because the handler runs long after create() has returned,
        // when the caller's reference may be gone.
        options.onConfirm = [row, release, shown] {
            CustomDialog *confirm = confirmRelease(
                row,
                [release, shown] {
                    // The log dialog closes before the release runs, so its outdated "held" state
                    // is no longer on screen when the callback acts.
                    if (*shown)
                        (*shown)->close();
                    release();
                },
                *shown);
            // No one keeps a pointer to the confirmation, so it has to delete itself on closing.
            // open() returns at once instead of blocking in a nested event loop.
            confirm->setAttribute(Qt::WA_DeleteOnClose);
            confirm->open();
        };
        auto *dialog = new CustomDialog(options, parent);
        *shown = dialog;
        return dialog;
    }
    // With a single button there is nothing to confirm, so it carries the closing text and the
    // cancel button is dropped.
    options.textConfirm = QStringLiteral("Cerrar");
    options.showCancel = false;
    return new CustomDialog(options, parent);
}

// Builds the question without showing it. The callback is attached to the confirm button alone,
// whose text makes the person state that the sale is not in the ERP; a wrong answer registers it
// twice.
CustomDialog *SaleLogDialog::confirmRelease(const SaleRow &row, std::function<void()> release, QWidget *parent) {
    CustomDialogOptions options;
    options.title = QStringLiteral("Liberar venta retenida");
    options.message = QStringLiteral("¿Revisaste en el ERP que la venta ") + row.noOrden +
                      QStringLiteral(" no está registrada? Si la liberas, se registrará en la próxima "
                                     "sincronización; si ya estaba en el ERP, quedará registrada dos veces.");
    options.textConfirm = QStringLiteral("No está registrada en el ERP");
    options.onConfirm = std::move(release);
    return new CustomDialog(options, parent);
}

} // namespace corvane
