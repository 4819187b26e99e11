// Renders the General and Corvane Web settings tabs and the keep-settings question to PNG
// files, for docs/screens and for a look by eye:
//
//   corvane_settings_tabs_screens <folder>
//
// Runs on a fresh profile in a temporary folder against the platform double; needs a display
// (QT_QPA_PLATFORM=offscreen works too).
#include "core/async/pauses.h"
#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "records/sucursal.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/login_form.h"
#include "state/platform_branches.h"
#include "state/settings_rows.h"
#include "support/platform_double.h"
#include "support/screen_tool.h"
#include "ui/kit/text_form_field.h"
#include "ui/settings/corvane_config_view.h"
#include "ui/settings/general_config_view.h"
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

// Company 3 is fixed and the branch is given, because the keep-settings question depends on rows
// of two branches. The row has no id yet.
corvane::Configuracion row(const QString &nombre, const QString &valor, qint64 sucursal) {
    return corvane::Configuracion{std::nullopt, 3, sucursal, nombre, valor, std::nullopt};
}

} // namespace

int main(int argc, char **argv) {
    corvane::test::ScreenToolProfile profile;
    QApplication app(argc, argv);
    const std::optional<QString> chosen = profile.begin(argc, argv, "corvane_settings_tabs_screens");
    if (!chosen)
        return 2;
    const QString folder = *chosen;
    using namespace corvane;
    AppTheme::instance().apply(false);

    // Declared outside the context's block, so the double keeps answering until the context has
    // shut down.
    test::PlatformDouble platform;
    // The name and password must be the same as those given to the login form below, or the
    // sign-in fails. The user belongs to company 3 and branch 5.
    platform.addUser({QStringLiteral("tienda@example.com"), QStringLiteral("Clave-1"), 7, 3, 5, QStringLiteral("ADMIN"),
                      QStringLiteral("tienda@example.com")});
    // Branch 5 is the user's own; branch 9 is there to be moved to in the last shot.
    platform.addSucursal(Json{{"id", 5}, {"nombre", "Matriz Centro"}});
    platform.addSucursal(Json{{"id", 9}, {"nombre", "Sucursal Norte"}});
    // Set before the context is created, so its requests go to the double from the first one on.
    Preferences::setUrlApi(platform.baseUrl());

    bool ok = true;
    {
        AppContext context;
        QCoro::waitFor(context.stores().migrate());
        LoginForm &login = context.loginForm();
        login.setSaveName(true);
        login.setUsername(QStringLiteral("tienda@example.com"));
        login.setPassword(QStringLiteral("Clave-1"));
        // Waited for, since the tabs below are drawn for a signed-in user.
        QCoro::waitFor(login.login());

        {
            GeneralConfigView view(context);
            view.resize(900, 560);
            view.show();
            settle([] { return false; }, 700);
            // A zero is entered and saved at once, so the picture holds the form's answer to that
            // value.
            view.articlesField()->setText(QStringLiteral("0"));
            view.save();
            settle([] { return false; }, 300);
            ok &= save(view, folder, QStringLiteral("settings_general"));
        }
        // The branch list comes from the platform double, so it arrives some time after the view
        // is shown.
        const auto branches = [&context] { return context.branches().sucursales(QString()).hasValue(); };
        {
            CorvaneConfigView view(context);
            view.resize(900, 520);
            view.show();
            // Two waits with different jobs: the first for the data, the second a fixed 700 ms for
            // the drawing to come to rest.
            settle(branches);
            settle([] { return false; }, 700);
            ok &= save(view, folder, QStringLiteral("settings_platform_signed_in"));
            view.setMode(CorvaneConfigView::Mode::newUser);
            settle([] { return false; }, 300);
            // Fields are reached by their position in the form, so adding or moving one there
            // means changing these indexes. Positions 4 and 5 get different values, Clave-9 and
            // Clave-8, and submit() then makes the form react to them.
            view.fields().at(0)->setText(QStringLiteral("Ana Pérez López"));
            view.fields().at(4)->setText(QStringLiteral("Clave-9"));
            view.fields().at(5)->setText(QStringLiteral("Clave-8"));
            view.submit();
            settle([] { return false; }, 300);
            ok &= save(view, folder, QStringLiteral("settings_platform_new_user"));
        }
        {
            // Rows here, none of the sale settings on the other branch: the move asks.
            QCoro::waitFor(
                context.settings().saveMany({row(QStringLiteral("EMAIL"), QStringLiteral("erp@tienda.mx"), 5),
                                             row(QStringLiteral("PAYMENT_ID"), QStringLiteral("4"), 5),
                                             row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S"), 9)}));
            // Brings the new rows into the shared settings before the view is built and the move
            // is tried.
            QCoro::waitFor(context.settings().refresh());
            CorvaneConfigView view(context);
            view.resize(900, 520);
            view.show();
            settle(branches);
            // The id must be that of the second branch given to the double. The choice is made on
            // the shared branch state, once the list has loaded, instead of through the view's own
            // selector.
            Sucursal norte;
            norte.id = 9;
            norte.nombre = QStringLiteral("Sucursal Norte");
            context.branches().setSelected(norte);
            // The form is shared by the whole context and still had a password set for the
            // sign-in, so it is emptied before this submit.
            login.setPassword(QString());
            view.submit();
            // The question appears only after submit() has done its work. If it does not come up
            // in time, no picture is written and the run returns 1.
            settle([&view] { return view.keepDialog() && view.keepDialog()->isVisible(); });
            settle([] { return false; }, 400);
            if (CustomDialog *dialog = view.keepDialog())
                ok &= save(*dialog, folder, QStringLiteral("settings_platform_keep_question"));
            else
                ok = false;
        }
        QCoro::waitFor(context.shutdown());
    }
    return ok ? 0 : 1;
}
