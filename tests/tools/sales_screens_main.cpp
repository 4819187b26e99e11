// Renders the sales page (table, date filters) and its dialogs (details, logs, held sale) to PNG
// files, for docs/screens and for a look by eye:
//
//   corvane_sales_screens <folder>
//
// Runs on a fresh profile in a temporary folder with sales written into the local store; needs a
// display (QT_QPA_PLATFORM=offscreen works too).
#include "core/async/pauses.h"
#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "records/venta.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/engine_wiring.h"
#include "state/sales_page_state.h"
#include "support/screen_tool.h"
#include "sync/sales/sqlite_sales_store.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/kit/date_form_field.h"
#include "ui/sales/sale_detail_dialog.h"
#include "ui/sales/sale_log_dialog.h"
#include "ui/sales/sales_table_model.h"
#include "ui/sales/sales_view.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

using corvane::test::settle;

using corvane::test::save;

// Builds a sale whose numbers all follow from n, so that each is distinct. For n = 2: id 5002,
// order WEB-10402, folio CV-8802, ordered at 07:00 and registered at 07:02.
corvane::Venta sale(int n, const QString &estatus, double total) {
    corvane::Venta v;
    v.id = 5000 + n;
    v.noOrden = QStringLiteral("WEB-%1").arg(10400 + n);
    v.folio = QStringLiteral("CV-%1").arg(8800 + n);
    v.estatus = estatus;
    v.importeTotal = total;
    // The total already includes the 16% tax, so the tax is taken back out of it: a total of 1160
    // gives 160.
    v.impuestos = total * 0.16 / 1.16;
    v.fechaOrden = QDateTime(QDate(2025, 3, 30), QTime(9, 0)).addSecs(-3600 * n);
    v.fechaRegistro = v.fechaOrden->addSecs(120);
    v.nombreCliente = QStringLiteral("Comercializadora del Bajío");
    v.rfcCliente = QStringLiteral("CBA010203XY1");
    v.clienteId = 731;
    corvane::VentaDetalle line;
    line.nombreArticulo = QStringLiteral("Café de altura 1 kg");
    line.claveArticulo = QStringLiteral("CAF-001");
    line.cantidad = 2;
    // A single line of two units at half the total each, so the line adds up to the sale's total.
    line.precioUnitario = total / 2;
    line.precioTotal = total;
    v.ventaDetalles = {line};
    return v;
}

} // namespace

int main(int argc, char **argv) {
    corvane::test::ScreenToolProfile profile;
    QApplication app(argc, argv);
    const std::optional<QString> chosen = profile.begin(argc, argv, "corvane_sales_screens");
    if (!chosen)
        return 2;
    const QString folder = *chosen;
    using namespace corvane;
    Preferences::setEmpresaId(3);
    Preferences::setSucursalId(5);
    AppTheme::instance().apply(false);

    // Collects the result of each save with &=, so one failed picture makes the exit code 1 while
    // the rest are still attempted.
    bool ok = true;
    {
        AppContext context;
        context.stores().migrate();
        context.engines().handStores(nullptr, context.stores().sharedSqlite());
        SqliteSalesStore store(context.stores().sqlite());
        std::vector<Venta> ventas;
        // Eight sales go through the four statuses twice, the lower-case t included as a value of
        // its own. Totals run from 1234.50 to 9876.00.
        const QStringList statuses{QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("t")};
        for (int i = 0; i < 8; ++i)
            ventas.push_back(sale(i, statuses[i % 4], 1234.5 * (i + 1)));
        QCoro::waitFor(store.upsertVentas(ventas, 3, 5));
        // Sales 0, 2 and 5 get an ERP document, so the table shows linked and unlinked sales
        // together. Sale 5, for instance, is tied to DOC-5 with folio VTA-305.
        for (int i : {0, 2, 5}) {
            DocumentoFoliosOrigen link;
            link.corvaneId = ventas[std::size_t(i)].id;
            link.corvaneFolio = ventas[std::size_t(i)].folio;
            link.erpId = QStringLiteral("DOC-%1").arg(i);
            link.erpFolio = QStringLiteral("VTA-%1").arg(300 + i);
            link.documento = QStringLiteral("VENTA");
            QCoro::waitFor(store.insertLink(link));
        }
        // Sale 1 is the held one: it has a journal entry with a reason and is left out of the
        // links above. Its id can be dereferenced because sale() fills it in every time.
        SaleRegistrationEntry held;
        held.corvaneId = *ventas[1].id;
        held.noOrden = ventas[1].noOrden;
        held.empresaApiId = 3;
        held.sucursalApiId = 5;
        // The same moment as this sale's fechaRegistro: 09:00 less one hour, plus 120 seconds.
        held.inicio = QDateTime(QDate(2025, 3, 30), QTime(8, 2));
        held.motivo = QStringLiteral("Tiempo de espera agotado al enviar la venta al ERP");
        QCoro::waitFor(store.putJournalEntry(held));
        // Both log entries carry the order number of their sale, and the messages agree with the
        // data above: VTA-300 is the folio linked to sale 0, and the error repeats the held
        // entry's reason.
        logInfo(QStringLiteral("Venta registrada exitosamente en el ERP - Folio: VTA-300"),
                QStringLiteral("DESKTOP_SYNC_SALES"), ventas[0].noOrden);
        logError(QStringLiteral("Error procesando venta ") + ventas[1].noOrden +
                     QStringLiteral(": Tiempo de espera agotado al enviar la venta al ERP"),
                 QStringLiteral("DESKTOP_SYNC_SALES"), ventas[1].noOrden, QString());

        // Built once all the sales, links and log entries are written, so its first load finds
        // them.
        SalesView view(context);
        view.resize(1280, 860);
        view.show();
        // The table fills after show(), so the shot waits for the first row.
        settle([&view] { return view.model()->rowCount() > 0; });
        ok &= save(view, folder, QStringLiteral("sales_table"));

        view.showFilters(true);
        view.startField()->setSelectedDate(QDate(2025, 3, 1));
        // The end field is enabled by hand before it gets its date, so the shot does not depend on
        // the view doing so when the start date changes.
        view.endField()->setEnabled(true);
        view.endField()->setSelectedDate(QDate(2025, 3, 30));
        settle([] { return false; }, 300);
        ok &= save(view, folder, QStringLiteral("sales_date_filters"));

        // Takes over the dialog it is given and deletes it after the shot, so callers must not
        // keep the pointer. show() returns at once, which lets the capture go on while the dialog
        // is open.
        const auto dialog = [&](CustomDialog *d, const QString &name) {
            d->show();
            settle([] { return false; }, 300);
            ok &= save(*d, folder, name);
            delete d;
        };
        dialog(SaleDetailDialog::create(ventas[0], &view), QStringLiteral("sales_detail"));
        // The log dialogs need the page's own rows, not the sales built above, so the two wanted
        // ones are picked out by order number. The held sale's dialog gets a callback that does
        // nothing, the other an empty one.
        const std::vector<SaleRow> &rows = view.state().rows();
        for (const SaleRow &r : rows) {
            if (r.noOrden == ventas[0].noOrden)
                dialog(SaleLogDialog::create(r, {}, &view), QStringLiteral("sales_log"));
            if (r.noOrden == ventas[1].noOrden)
                dialog(SaleLogDialog::create(
                           r, [] {}, &view),
                       QStringLiteral("sales_log_held"));
        }
        // Waited for while the view and the store still exist; both go before the context at the
        // end of the block.
        QCoro::waitFor(context.shutdown());
    }
    return ok ? 0 : 1;
}
