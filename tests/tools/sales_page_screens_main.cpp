// Renders the sales page's header in its states to PNG files, for docs/screens and for a look
// by eye:
//
//   corvane_sales_page_screens <folder>
//
// Runs on a fresh profile in a temporary folder with an empty local store; needs a display
// (xvfb-run, or QT_QPA_PLATFORM=offscreen).
#include "core/async/pauses.h"
#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "erp/velnor_console.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/sales_page_state.h"
#include "state/settings_rows.h"
#include "state/sync_service_status.h"
#include "state/ui_state.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "support/screen_tool.h"
#include "ui/articles/sync_info_dialog.h"
#include "ui/kit/kit_button.h"
#include "ui/sales/sales_view.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QToolTip>

#include <cstdio>

namespace {

using namespace corvane;

// The name must already carry its .png ending, since QPixmap picks the format from it. A failed
// write is only reported on stderr; the run goes on and the exit code stays the same.
void save(const QPixmap &shot, const QString &folder, const QString &name) {
    const QString path = QDir(folder).filePath(name);
    if (!shot.save(path))
        std::fprintf(stderr, "no se pudo guardar %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

using corvane::test::settle;

// Writes one settings row for company 3 and branch 5, the ids main() puts in Preferences, and
// blocks until the write is done. The row goes straight to the DAO, so the caller refreshes the
// settings afterwards to bring it into the page.
void store(AppContext &context, const QString &nombre, const QString &valor) {
    QCoro::waitFor(context.stores().sqlite().configuracionesDao().saveDataResponsive(
        Configuracion{std::nullopt, 3, 5, nombre, valor, std::nullopt}));
}

// The top of the page: the header card and the start of the list.
QPixmap top(SalesView &view) {
    return view.grab(QRect(0, 0, view.width(), 260));
}

// A pop-up (menu or tooltip) drawn onto a shot of the view where it shows on screen.
void drawPopup(QPixmap &shot, SalesView &view, QWidget *popup) {
    // The pop-up is a window of its own, so its pos() is in screen coordinates. mapFromGlobal
    // turns that into view coordinates, which fit the shot only because the shot starts at the
    // view's top left corner.
    QPainter painter(&shot);
    painter.drawPixmap(view.mapFromGlobal(popup->pos()), popup->grab());
}

// The top of the page with a header button's tooltip shown under it.
QPixmap topWithTip(SalesView &view, const QString &tag) {
    QPixmap shot = top(view);
    KitButton *button = view.headerButton(tag);
    if (!button)
        return shot;
    // The tip is anchored four pixels below the button's lower edge, so the button stays visible
    // in the shot.
    QToolTip::showText(button->mapToGlobal(QPoint(0, button->height() + 4)), button->toolTip(), button);
    // A condition that is never true makes settle spend its whole time limit, here 300 ms, while
    // the tip comes up.
    settle([] { return false; }, 300);
    // Qt's tooltip widget is a private class, so it can only be found by its class name among the
    // top-level windows. Hidden ones are passed over.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            drawPopup(shot, view, w);
    QToolTip::hideText();
    return shot;
}

void dialogShot(SalesView &view, const QString &folder, const QString &name) {
    // Opens the dialog by the same entry the menu uses, then waits for it to be visible. If it is
    // still missing after the wait, no file is written.
    view.runMenuEntry(SyncMenuEntry::info);
    settle([&view] { return view.infoDialog() && view.infoDialog()->isVisible(); });
    SyncInfoDialog *dialog = view.infoDialog();
    if (!dialog)
        return;
    // The width is fixed so that both dialog shots match; the height comes from the content, which
    // can differ between them.
    dialog->resize(440, dialog->sizeHint().height());
    settle([] { return false; }, 200);
    save(dialog->grab(), folder, name);
    dialog->close();
    settle([] { return false; }, 100);
}

// Takes all the shots from one context and one view, so each state builds on the rows and flags
// set before it. Moving a step changes the pictures after it.
void shots(const QString &folder) {
    AppContext context;
    QCoro::waitFor(context.stores().migrate());
    // At this point the store holds only this row: sales sync is off and no cash register is set.
    store(context, QStringLiteral("SYNC_VENTAS"), QStringLiteral("N"));
    // Has to come before the view is built, so that its first load already sees the row.
    QCoro::waitFor(context.settings().refresh());
    SalesView view(context);
    view.resize(1280, 760);
    view.show();
    settle([&view] { return !view.state().isLoading(); });
    save(topWithTip(view, QStringLiteral("sync_ventas")), folder, QStringLiteral("sales_header_config_required.png"));

    // The register and a last sync time are added next to the SYNC_VENTAS row, which keeps its
    // value N for the remaining shots.
    store(context, QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("cr-1"));
    store(context, QStringLiteral("ULTIMA_SINCRONIZACION_VENTAS"), QStringLiteral("2025-03-30T10:15:00"));
    QCoro::waitFor(context.settings().refresh());
    // With the filters open the header is taller, hence the 380 pixel crop in place of the usual
    // 260.
    view.showFilters(true);
    settle([] { return false; }, 300);
    save(view.grab(QRect(0, 0, view.width(), 380)), folder, QStringLiteral("sales_header_configured.png"));
    view.showFilters(false);
    settle([] { return false; }, 100);
    save(topWithTip(view, QStringLiteral("sync_ventas")), folder, QStringLiteral("sales_header_sync_now.png"));

    // The menu drawn where it opens, under its button.
    if (KitButton *button = view.headerButton(QStringLiteral("setting_sync_ventas"))) {
        button->click();
        settle([] { return false; }, 300);
        // The menu is looked up by object name among the view's children. Without it, the shot is
        // still saved, just with no menu drawn in.
        auto *menu = view.findChild<QMenu *>(QStringLiteral("sales_sync_menu"));
        QPixmap shot = top(view);
        if (menu) {
            drawPopup(shot, view, menu);
            menu->close();
        }
        save(shot, folder, QStringLiteral("sales_header_menu.png"));
    }
    settle([] { return false; }, 100);
    dialogShot(view, folder, QStringLiteral("sales_sync_info_app.png"));

    // No real service is involved: the flag is switched on and the status is set to true by hand,
    // so the dialog shows its service form.
    context.ui().setUseSyncService(true);
    context.syncServiceStatus().value().set(true);
    settle([] { return false; }, 100);
    dialogShot(view, folder, QStringLiteral("sales_sync_info_service.png"));
    context.ui().setUseSyncService(false);
    // The view is still alive here. It was declared after the context, so it is destroyed first
    // and never outlives the state it refers to.
    QCoro::waitFor(context.shutdown());
}

} // namespace

int main(int argc, char **argv) {
    // Declared before the application object, so it is destroyed after it. An empty result from
    // begin() ends the run with code 2 before anything is drawn.
    test::ScreenToolProfile profile;
    QApplication app(argc, argv);
    const std::optional<QString> chosen = profile.begin(argc, argv, "corvane_sales_page_screens");
    if (!chosen)
        return 2;
    const QString folder = *chosen;
    // The empty sink drops the console's text, which leaves the saved paths readable in the
    // output.
    VelnorConsole::setSinkForTests([](const QString &) {});
    // These ids must match the 3 and 5 that store() writes into its rows.
    Preferences::setEmpresaId(3);
    Preferences::setSucursalId(5);
    Configuration::setSyncVentasInterval(15);
    AppTheme::instance().apply(true);
    shots(folder);
    return 0;
}
