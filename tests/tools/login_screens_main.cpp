// Renders the login screen's states to PNG files, for docs/screens and for a look by eye:
//
//   corvane_login_screens <folder>
//
// Runs on a fresh profile in a temporary folder, against the platform double; needs a display
// (QT_QPA_PLATFORM=offscreen works too).
#include "core/async/pauses.h"
#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "support/platform_double.h"
#include "support/screen_tool.h"
#include "ui/kit/button_tooltip.h"
#include "ui/login/login_card.h"
#include "ui/login/login_view.h"
#include "ui/shell/root_window.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

using corvane::test::settle;

using corvane::test::save;

} // namespace

// One window is taken through all the states in turn, so each step starts from what the one before
// left behind. Exit codes: 2 without a folder, 1 if a picture failed, 0 otherwise.
int main(int argc, char **argv) {
    corvane::test::ScreenToolProfile profile;
    QApplication app(argc, argv);
    const std::optional<QString> chosen = profile.begin(argc, argv, "corvane_login_screens");
    if (!chosen)
        return 2;
    const QString folder = *chosen;
    using namespace corvane;
    test::PlatformDouble platform;
    // Set before the context is built, so that it finds the double's address from the start.
    Preferences::setUrlApi(platform.baseUrl());

    bool ok = true;
    AppTheme::instance().apply(false);
    {
        AppContext context;
        RootWindow window(context);
        window.show();
        // Before the migration has run: the migration notice.
        settle([] { return false; }, 300);
        ok &= save(window, folder, QStringLiteral("login_migration"));
        // Not awaited here: the settle below keeps events running until the view has moved from
        // the notice to the card.
        context.stores().migrate();
        LoginView *view = window.loginView();
        settle([&] { return view->area() == QStringLiteral("card"); });
        ok &= save(window, folder, QStringLiteral("login_light"));

        LoginCard *card = view->card();
        card->storeUrlButton()->open();
        // The popover opens over time, so its state is awaited first and its fade-in after that.
        settle([&] { return card->storeUrlButton()->isOpen(); });
        settle([] { return false; }, 400); // the fade-in
        ok &= save(window, folder, QStringLiteral("login_store_url_popover"));
        // Otherwise the popover would still cover the card in the next pictures.
        card->storeUrlButton()->panel()->hide();

        card->setRegisterMode(true);
        card->field(QStringLiteral("nombre"))->setText(QStringLiteral("Ana Pérez"));
        card->field(QStringLiteral("correo"))->setText(QStringLiteral("ana@example.com"));
        // Deliberately different from the confirmation below, uno against dos, so that submitting
        // brings up the errors.
        card->field(QStringLiteral("clave"))->setText(QStringLiteral("uno"));
        card->field(QStringLiteral("confirmar"))->setText(QStringLiteral("dos"));
        card->submit();
        settle([] { return false; }, 200);
        // Taller for this picture, to give the form room with its error texts; the height goes
        // back to 720 afterwards.
        window.resize(1080, 900);
        settle([] { return false; }, 200);
        ok &= save(window, folder, QStringLiteral("register_errors"));
        window.resize(1080, 720);

        card->setRegisterMode(false);
        // Light was applied at the start, so a single toggle gives dark.
        view->toggleTheme();
        settle([] { return false; }, 300);
        ok &= save(window, folder, QStringLiteral("login_dark"));
        // Finishes the context's work while the window and the double still exist.
        QCoro::waitFor(context.shutdown());
    }
    return ok ? 0 : 1;
}
