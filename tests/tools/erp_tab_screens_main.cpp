// Renders the ERP settings tab's states to PNG files, for docs/screens and for a look by eye:
//
//   corvane_erp_tab_screens <folder>
//
// Runs on a fresh profile in a temporary folder, against the ERP double; needs a display
// (QT_QPA_PLATFORM=offscreen works too).
#include "core/async/pauses.h"
#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "erp/velnor_console.h"
#include "erp/velnor_endpoints.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/erp_sale_settings.h"
#include "state/erp_service.h"
#include "state/ui_state.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "support/erp_double.h"
#include "support/screen_tool.h"
#include "ui/settings/erp_settings_tab.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

using namespace corvane;

using corvane::test::settle;

using corvane::test::save;

// Blocks until the setting is stored, so the reload after it reads the new value. The 3 and 5 must
// stay equal to the ids main sets in Preferences.
void store(AppContext &context, const QString &nombre, const QString &valor) {
    QCoro::waitFor(context.stores().sqlite().configuracionesDao().saveDataResponsive(
        Configuracion{std::nullopt, 3, 5, nombre, valor, std::nullopt}));
}

// The tab in a window of the settings page's size, once it has settled.
bool shoot(AppContext &context, const QString &folder, const QString &name,
           const std::function<void(ErpSettingsTab &)> &arrange = {}) {
    QWidget window;
    // A plain child layout paints nothing itself; this fills whatever the tab leaves uncovered
    // with the theme's window colour.
    window.setAutoFillBackground(true);
    window.resize(960, 680);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Owned by the window and destroyed with it, so each picture gets a new tab that reads the
    // context's state at that moment.
    auto *tab = new ErpSettingsTab(context, &window);
    layout->addWidget(tab);
    window.show();
    // Waits for the tab to leave its loading body, whichever body comes next; arrange may then
    // rely on a tab that has made up its mind.
    settle([tab] { return tab->body() != ErpSettingsTab::Body::loading; });
    if (arrange)
        arrange(*tab);
    settle([] { return false; }, 800); // lists, the fade-in
    return save(window, folder, name);
}

} // namespace

// Exit codes: 2 without a target folder, 1 if a picture could not be saved, 0 otherwise.
int main(int argc, char **argv) {
    test::ScreenToolProfile profile;
    QApplication app(argc, argv);
    const std::optional<QString> chosen = profile.begin(argc, argv, "corvane_erp_tab_screens");
    if (!chosen)
        return 2;
    const QString folder = *chosen;
    VelnorConsole::setSinkForTests([](const QString &) {});
    Preferences::setEmpresaId(3);
    Preferences::setSucursalId(5);
    // Outlives the context declared in the block below, which talks to it until its shutdown.
    test::ErpDouble erp;
    erp.setAccount(QStringLiteral("erp@tienda.example.com"), QStringLiteral("Secreta-ERP-2"), 17);
    VelnorEndpoints endpoints;
    endpoints.apiBase = erp.apiBase();
    endpoints.loginBase = erp.loginBase();
    VelnorEndpoints::setForTests(endpoints);

    // Combined with &= rather than &&, so a failed picture is remembered but the remaining ones
    // are still taken.
    bool ok = true;
    AppTheme::instance().apply(false);
    {
        AppContext context;
        QCoro::waitFor(context.stores().migrate());
        // No account has been stored yet on this fresh profile, which is what brings up the login
        // state.
        ok &= shoot(context, folder, QStringLiteral("erp_tab_login"));

        // Switched on for this one picture only; left on, it would carry over into the configured
        // state below.
        context.ui().setUseSyncService(true);
        ok &= shoot(context, folder, QStringLiteral("erp_tab_database_notice"));
        context.ui().setUseSyncService(false);

        store(context, QStringLiteral("EMAIL"), QStringLiteral("erp@tienda.example.com"));
        store(context, QStringLiteral("PASSWORD"), QStringLiteral("Secreta-ERP-2"));
        store(context, QStringLiteral("BRANCH_ID"), QStringLiteral("17"));
        store(context, QStringLiteral("LISTA_PRECIO_ERP"), test::ErpFixture::kListGeneral);
        store(context, QStringLiteral("NUMERO_PRECIO_ERP"), QStringLiteral("1"));
        store(context, QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("cr-1"));
        // The service has to reload after the last row is stored, or the tab would still be drawn
        // without the account.
        QCoro::waitFor(context.erp().reload());
        ok &= shoot(context, folder, QStringLiteral("erp_tab_configured"), [&context](ErpSettingsTab &) {
            // The other two choices as the user makes them: the first entry of each list.
            ErpSaleSettings &sale = context.erpSaleSettings();
            for (ErpSaleSettings::Setting setting :
                 {ErpSaleSettings::Setting::formaPago, ErpSaleSettings::Setting::clienteVenta}) {
                // Held by reference so that the wait below sees the list change; a copy would keep
                // the loading state it was taken in.
                AsyncValue<std::vector<Catalogo>> &list = sale.list(setting, context.erp().current());
                settle([&list] { return !list.isLoading(); });
                // A list that failed or came back empty has no first entry, so that choice is left
                // unset.
                if (list.value() && !list.value()->empty())
                    sale.setSelection(setting, list.value()->front());
            }
        });
        // Awaited while context and double both still exist.
        QCoro::waitFor(context.shutdown());
    }
    return ok ? 0 : 1;
}
