// Renders the settings page and the states of its database tab to PNG files, for docs/screens
// and for a look by eye:
//
//   corvane_settings_screens <folder>
//
// Runs on a fresh profile in a temporary folder, with the service tool stand-ins first in
// PATH; needs a display (QT_QPA_PLATFORM=offscreen works too).
#include "core/async/pauses.h"
#include "core/cipher/open_encrypter.h"
#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "services/tool_stand_ins.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/sync_service_status.h"
#include "state/ui_state.h"
#include "support/screen_tool.h"
#include "ui/kit/input_check_box.h"
#include "ui/kit/text_form_field.h"
#include "ui/settings/firebird_config_view.h"
#include "ui/settings/settings_page.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

using corvane::test::settle;

using corvane::test::save;

} // namespace

int main(int argc, char **argv) {
    corvane::test::ScreenToolProfile profile;
    QApplication app(argc, argv);
    const std::optional<QString> chosen = profile.begin(argc, argv, "corvane_settings_screens");
    if (!chosen)
        return 2;
    const QString folder = *chosen;
    using namespace corvane;
    AppTheme::instance().apply(false);
    test::ToolStandIns tools;

    bool ok = true;
    {
        AppContext context;
        context.stores().migrate();
        UiState &ui = context.ui();
        SyncServiceStatus &status = context.syncServiceStatus();
        // True once the service status has been read, whatever the answer was. The shots wait on
        // it so as not to catch the page still loading.
        const auto shown = [&status] { return status.value().hasValue(); };
        // Own timers: the form is not needed.
        {
            // The page lives in a block of its own, so it is gone before the tab is built on the
            // same context.
            SettingsPage page(context);
            page.resize(1080, 720);
            page.show();
            settle(shown);
            settle([] { return false; }, 700); // the fade-in
            ok &= save(page, folder, QStringLiteral("settings_page"));
        }
        const auto tab = [&](const QString &name, const std::function<void(FirebirdConfigView &)> &prepare) {
            FirebirdConfigView view(context);
            view.resize(900, 620);
            view.show();
            settle(shown);
            if (prepare)
                prepare(view);
            settle([] { return false; }, 700);
            ok &= save(view, folder, name);
        };
        // Taken before setUseSyncService(true), so this is the tab with the service switched off.
        tab(QStringLiteral("settings_database_disabled"), {});

        ui.setUseSyncService(true);
        tools.put(QStringLiteral("state"), "1  STOPPED");
        QCoro::waitFor(status.refresh());
        tab(QStringLiteral("settings_database_editable"), [](FirebirdConfigView &view) {
            view.hostField()->setText(QStringLiteral("192.168.01.10"));
            view.hostField()->validate();
            view.portField()->setText(QStringLiteral("3050"));
            view.pathField()->setText(QStringLiteral("C:\\Datos\\EMPRESA.FDB"));
        });

        // These go into the stored configuration, not into the fields, because the next shot gets
        // no prepare step. They must be set before its view is built.
        Configuration::setHostFDB(QStringLiteral("192.168.1.10"));
        Configuration::setPortFDB(QStringLiteral("3050"));
        Configuration::setPathFDB(QStringLiteral("C:\\Datos\\EMPRESA.FDB"));
        // The password setting takes the encrypter's output, not the plain text.
        Configuration::setPasswordFDB(OpenEncrypter().encripter(QStringLiteral("masterkey")));
        tools.put(QStringLiteral("state"), "4  RUNNING");
        QCoro::waitFor(status.refresh());
        tab(QStringLiteral("settings_database_service_active"), {});

        {
            // Not done through tab(), since the picture is of the dialog and not of the view. The
            // service still counts as running from the shot before, and it is this state in which
            // switching the box off asks about uninstalling.
            FirebirdConfigView view(context);
            view.resize(900, 620);
            view.show();
            settle(shown);
            view.switchBox()->toggle();
            // The wait can end without a dialog, so the pointer is checked again below and a
            // missing dialog fails the run.
            settle([&view] { return view.uninstallDialog() && view.uninstallDialog()->isVisible(); });
            settle([] { return false; }, 300);
            if (QDialog *dialog = view.uninstallDialog())
                ok &= save(*dialog, folder, QStringLiteral("settings_uninstall_dialog"));
            else
                ok = false;
        }
        QCoro::waitFor(context.shutdown());
    }
    return ok ? 0 : 1;
}
