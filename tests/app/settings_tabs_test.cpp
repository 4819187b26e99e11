/*
 * Tests the general and platform settings tabs against a stored session and a platform double. In
 * the general tab, field texts go through save() and the theme switch acts at once, with results
 * read from Configuration. The platform test signs in, chooses another branch, submits and answers
 * the dialog, then reads which rows reached that branch. Storing, loading and closing may finish
 * on the event loop, so such results are polled or awaited.
 */
#include "window_fixture.h"

#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "records/sucursal.h"
#include "state/general_settings.h"
#include "state/login_form.h"
#include "state/platform_branches.h"
#include "state/platform_session_settings.h"
#include "state/settings_rows.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/kit/input_switch.h"
#include "ui/kit/selectable_button.h"
#include "ui/kit/text_form_field.h"
#include "ui/settings/corvane_config_view.h"
#include "ui/settings/general_config_view.h"
#include "ui/theme/app_theme.h"

#include <QPointer>
#include <QTest>

namespace corvane::test {
namespace {

class SettingsTabsTest : public WindowTest {
protected:
    void SetUp() override {
        // The base setup runs first because it points the profile at the temporary folder and
        // checks that the platform double is listening. Branch 5 is then the one in use, and 9 is
        // where the move goes.
        WindowTest::SetUp();
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
        platform.addSucursal(Json{{"id", 5}, {"nombre", "Centro"}});
        platform.addSucursal(Json{{"id", 9}, {"nombre", "Norte"}});
    }
    static Configuracion row(const QString &nombre, const QString &valor, qint64 sucursal) {
        return Configuracion{std::nullopt, 3, sucursal, nombre, valor, std::nullopt};
    }
};

// The period fields refuse what the engines cannot use, marking the field; nothing is stored.
TEST_F(SettingsTabsTest, GeneralTabRefusesPeriodsOutsideTheRange) {
    GeneralConfigView view(context());
    view.show();
    struct Case {
        QString articles;
        QString sales;
        bool accepted;
        std::optional<QString> articlesError;
    };
    // An error of QString() is a set value without text, unlike nullopt, which means no error on
    // the field. In the fourth row the empty sales period alone stops the save, so the articles
    // field carries no error. The accepted row is last because its 30 and 20 are checked after the
    // loop.
    const QList<Case> cases = {
        {QStringLiteral("0"), QStringLiteral("15"), false, GeneralSettings::kIntervalRange},
        {QStringLiteral("1441"), QStringLiteral("15"), false, GeneralSettings::kIntervalRange},
        {QString(), QStringLiteral("15"), false, QString()},
        {QStringLiteral("15"), QString(), false, std::nullopt},
        {QStringLiteral("30"), QStringLiteral("20"), true, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.articles.toStdString() + "/" + c.sales.toStdString());
        view.articlesField()->setText(c.articles);
        view.salesField()->setText(c.sales);
        EXPECT_EQ(view.save(), c.accepted);
        EXPECT_EQ(view.articlesField()->errorText(), c.articlesError);
    }
    EXPECT_TRUE(waitFor([] { return Configuration::syncArticulosInterval() == 30; }));
    EXPECT_EQ(Configuration::syncVentasInterval(), 20);
}

// The theme switch stores the choice at once; a second press while the switch is locked does
// nothing.
TEST_F(SettingsTabsTest, GeneralTabDarkModeSwitchAndItsLock) {
    GeneralConfigView view(context());
    view.show();
    ASSERT_FALSE(Configuration::modeDark());
    view.darkSwitch()->toggle();
    EXPECT_TRUE(Configuration::modeDark());
    EXPECT_TRUE(AppTheme::isDark());
    EXPECT_TRUE(view.themeLocked());
    view.darkSwitch()->toggle(); // within the lock
    EXPECT_TRUE(Configuration::modeDark());
    EXPECT_TRUE(view.darkSwitch()->value());
    EXPECT_TRUE(waitFor([&view] { return !view.themeLocked(); }));
    view.darkSwitch()->toggle();
    EXPECT_FALSE(Configuration::modeDark());
    // The theme object is shared by the whole process, so the light look is set again for the
    // tests that follow.
    AppTheme::instance().apply(false);
}

// The modes of the platform tab and the keep question on a branch move: "NO" moves without the
// ERP sale settings, the close icon stays.
TEST_F(SettingsTabsTest, PlatformTabModesAndKeepQuestion) {
    // Run the other way round, "NO" would already have copied EMAIL to branch 9, and the closed
    // case would no longer find that branch empty.
    for (const bool close : {true, false}) { // the store outlives each context: closing first
        SCOPED_TRACE(close ? "closed" : "NO");
        // The old context must finish its shutdown before it is destroyed; context() then builds a
        // new one on demand. On the first pass there is none yet.
        if (m_context) {
            await(m_context->shutdown());
            m_context.reset();
        }
        Preferences::setSucursalId(5);
        SettingsRows &rows = context().settings();
        ASSERT_TRUE(await(rows.saveMany({row(QStringLiteral("EMAIL"), QStringLiteral("erp@x.com"), 5),
                                         row(QStringLiteral("PAYMENT_ID"), QStringLiteral("4"), 5)})));
        await(rows.refresh());
        // Signed in, so that the branch list loads and the stored branch is chosen in it.
        LoginForm &login = context().loginForm();
        login.setUsername(QStringLiteral("tienda@example.com"));
        login.setPassword(QStringLiteral("Clave-1"));
        ASSERT_FALSE(await(login.login()));
        login.setUsername(QStringLiteral("tienda@example.com"));
        auto view = std::make_unique<CorvaneConfigView>(context());
        view->show();
        ASSERT_TRUE(waitFor([this] { return context().branches().sucursales(QString()).hasValue(); }));
        ASSERT_EQ(view->modeButtons().size(), 2);
        QTest::mouseClick(view->modeButtons().at(1), Qt::LeftButton);
        EXPECT_EQ(view->mode(), CorvaneConfigView::Mode::newUser);
        EXPECT_EQ(view->fields().size(), 6);
        view->setMode(CorvaneConfigView::Mode::registered);
        EXPECT_EQ(view->fields().size(), 2);

        Sucursal norte;
        norte.id = 9;
        norte.nombre = QStringLiteral("Norte");
        // Chosen only after the list has loaded, because loading selects the stored branch 5 and
        // could undo the choice of 9.
        context().branches().setSelected(norte);
        ASSERT_TRUE(view->submit());
        ASSERT_TRUE(waitFor([&view] { return view->keepDialog() && view->keepDialog()->isVisible(); }));
        QPointer<CustomDialog> dialog(view->keepDialog());
        if (close)
            dialog->reject();
        else
            dialog->pressCancel();
        // Both conditions are needed: the dialog can be gone while the view is still busy with the
        // move.
        ASSERT_TRUE(waitFor([&] { return dialog.isNull() && !view->state().isBusy(); }));
        QStringList copied;
        for (const Configuracion &r : await(rows.rowsOfBranch(9)))
            copied.append(r.nombre);
        // PAYMENT_ID is the row left behind on "NO": branch 9 receives EMAIL alone and becomes the
        // current one. Closing copies nothing and keeps 5.
        EXPECT_EQ(copied, close ? QStringList{} : QStringList{QStringLiteral("EMAIL")});
        EXPECT_EQ(Preferences::sucursalId(), close ? 5 : 9);
        view.reset();
    }
}

} // namespace
} // namespace corvane::test
