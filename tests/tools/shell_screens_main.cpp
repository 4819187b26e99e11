// Renders the shell's states to PNG files, for docs/screens and for a look by eye:
//
//   corvane_shell_screens <folder>
//
// Runs on a fresh profile in a temporary folder; needs a display (xvfb-run -a), since the
// tooltip and the tray menu are separate windows taken from the screen.
#include "core/async/pauses.h"
#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/settings_rows.h"
#include "state/sync_service_status.h"
#include "state/ui_state.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "support/screen_tool.h"
#include "ui/kit/kit_button.h"
#include "ui/shell/app_tray.h"
#include "ui/shell/app_view.h"
#include "ui/shell/base_view.h"
#include "ui/shell/side_bar.h"
#include "ui/shell/sync_bar.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QToolTip>

#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

using namespace corvane;

using corvane::test::settle;

// Names come without an ending here; .png is added. A null pixmap counts as a failure, which
// matters for screen captures, since a platform may refuse them. The result is printed and also
// returned for the exit code.
bool write(const QPixmap &pixmap, const QString &folder, const QString &name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool ok = !pixmap.isNull() && pixmap.save(path);
    std::printf("%s %s\n", ok ? "escrito" : "FALLÓ", qPrintable(path));
    return ok;
}

// grab() draws the widget itself, so windows lying over it do not show up in the picture.
bool save(QWidget &widget, const QString &folder, const QString &name) {
    return write(widget.grab(), folder, name);
}

// A part of the screen (tooltips and menus are windows of their own).
bool saveScreen(const QRect &area, const QString &folder, const QString &name) {
    // Window id 0 means the whole screen, and the area is in screen coordinates. Whatever is on
    // top there gets captured, so callers place their windows first and hide the ones no longer
    // wanted.
    return write(QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                 folder, name);
}

// Writes straight to the local store with the same company and branch as the preferences set in
// main(). Without an id the row is a new one, and settings() has to be refreshed to see it.
void addRow(AppContext &context, const QString &nombre, const QString &valor) {
    Configuracion c;
    c.empresaApiId = 3;
    c.sucursalApiId = 5;
    c.nombre = nombre;
    c.valor = valor;
    QCoro::waitFor(context.stores().sqlite().configuracionesDao().save(c));
}

// The co_return is never reached, but it makes this a coroutine. That way the exception is kept in
// the task and comes out when the task is awaited; a plain function would throw at the call
// itself, before load() could take it.
QCoro::Task<QList<Configuracion>> failing() {
    throw std::runtime_error("database is locked");
    co_return QList<Configuracion>{};
}

} // namespace

int main(int argc, char **argv) {
    test::ScreenToolProfile profile;
    QApplication app(argc, argv);
    const std::optional<QString> chosen = profile.begin(argc, argv, "corvane_shell_screens");
    if (!chosen)
        return 2;
    const QString folder = *chosen;
    Preferences::setEmpresaId(3);
    Preferences::setSucursalId(5);
    Preferences::setUsername(QStringLiteral("tienda@example.com"));
    Preferences::setRol(QStringLiteral("ADMIN"));
    AppTheme::instance().apply(false);

    bool ok = true;
    {
        AppContext context;
        QCoro::waitFor(context.stores().migrate());
        // This row is written first on purpose: further down it is removed as the entry at
        // position 0 of the list.
        addRow(context, QStringLiteral("LISTA_PRECIO_ERP"), QStringLiteral("1"));
        addRow(context, QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("2"));
        addRow(context, QStringLiteral("SYNC_VENTAS"), QStringLiteral("S"));
        QCoro::waitFor(context.settings().refresh());

        AppView shell(context);
        shell.resize(1080, 720);
        shell.move(0, 0);
        shell.show();
        settle([] { return false; }, 400);
        ok &= save(shell, folder, QStringLiteral("shell_1080x720"));

        context.ui().setRailExtended(false);
        // A longer pause than for plain redraws, so that the rail has finished changing its width.
        settle([] { return false; }, 600);
        ok &= save(shell, folder, QStringLiteral("shell_rail_collapsed"));
        context.ui().setRailExtended(true);

        // Narrow enough for the drawer to take the place of the rail. The drawer is closed again
        // after its shot.
        shell.resize(740, 600);
        settle([] { return false; }, 600);
        ok &= save(shell, folder, QStringLiteral("shell_740x600"));
        shell.openDrawer();
        settle([] { return false; }, 300);
        ok &= save(shell, folder, QStringLiteral("shell_740x600_drawer"));
        shell.closeDrawer();
        // Hidden because it sits at the same screen corner as the host below and could appear in
        // the screen captures.
        shell.hide();

        // The bar alone, in each state.
        // On a page-coloured host, tall enough for the tooltip under a button.
        QWidget host;
        host.setAutoFillBackground(true);
        host.resize(1000, 130);
        host.move(0, 0);
        // The bar has the host as its parent although both are on the stack. This works because
        // the bar is declared later: it is destroyed first and leaves the host's list of children,
        // so it is not deleted twice.
        SyncBar bar(context, &host);
        bar.resize(1000, 80);
        host.show();
        // The buttons are not there at once, so the shot waits for the second one.
        settle([&] { return bar.toggleButton(1) != nullptr; });
        ok &= save(bar, folder, QStringLiteral("sync_bar_enabled"));

        // Narrow mode is a flag of its own, so it is set together with the width, and both are put
        // back afterwards.
        bar.setNarrow(true);
        bar.resize(600, 80);
        settle([] { return false; }, 200);
        ok &= save(bar, folder, QStringLiteral("sync_bar_narrow"));
        bar.setNarrow(false);
        bar.resize(1000, 80);

        // Without the ERP's price list: disabled, the requirement in the tooltip.
        QCoro::waitFor(context.stores().sqlite().configuracionesDao().deleteById(
            *context.settings().configuraciones().value()->at(0).id));
        QCoro::waitFor(context.settings().refresh());
        settle([] { return false; }, 300);
        // Fetched only after the refresh and the pause, so that it is the button of the state
        // being shown.
        KitButton *disabled = bar.toggleButton(0);
        // The text is taken from the button's look and the tip is shown by hand, with no mouse
        // involved. It opens at the button's lower edge, where the host leaves 50 pixels free
        // below the 80 of the bar.
        QToolTip::showText(disabled->mapToGlobal(QPoint(10, disabled->height())), disabled->look().tooltip, disabled);
        settle([] { return false; }, 400);
        // The area is exactly the host's: moved to 0,0 and sized 1000 by 130.
        ok &= saveScreen(QRect(0, 0, 1000, 130), folder, QStringLiteral("sync_bar_disabled"));
        QToolTip::hideText();

        // The error state is reached by loading the settings from a task that fails, so the store
        // itself stays intact.
        QCoro::waitFor(context.settings().configuraciones().load(failing()));
        settle([] { return false; }, 300);
        ok &= save(bar, folder, QStringLiteral("sync_bar_error"));

        // Puts back the price list row deleted for the disabled shot.
        addRow(context, QStringLiteral("LISTA_PRECIO_ERP"), QStringLiteral("1"));
        context.ui().setUseSyncService(true);
        // Reading the service status can be slow, hence the limit of 15 seconds. The rows are
        // waited for next, so that a late load does not replace the ones set by hand below.
        settle([&] { return context.syncServiceStatus().value().hasValue(); }, 15000);
        // Firebird is not there: its rows stand in as read.
        settle([&] { return context.settings().configuraciones().hasValue(); }, 15000);
        context.settings().configuraciones().set(
            {Configuracion{std::nullopt, 3, 5, QStringLiteral("LISTA_PRECIO_ERP"), QStringLiteral("1"), std::nullopt}});
        // Having the button is not enough: the shot waits until it accepts a press, which is the
        // enabled state.
        settle([&] { return bar.toggleButton(0) && bar.toggleButton(0)->acceptsPress(); }, 5000);
        ok &= save(bar, folder, QStringLiteral("sync_bar_service"));
        context.ui().setUseSyncService(false);
        host.hide();

        // The tray's menu, as it opens from the icon.
        AppTray tray;
        tray.init();
        // popup() returns at once, unlike exec(), so the capture can go on with the menu open.
        tray.menu()->popup(QPoint(20, 20));
        settle([] { return false; }, 400);
        // The menu's geometry is already in screen coordinates. Four pixels are added on each
        // side, so a menu opened at 20,20 is captured from 16,16.
        ok &= saveScreen(tray.menu()->geometry().adjusted(-4, -4, 4, 4), folder, QStringLiteral("tray_menu"));
        tray.menu()->hide();
        QCoro::waitFor(context.shutdown());
    }
    return ok ? 0 : 1;
}
