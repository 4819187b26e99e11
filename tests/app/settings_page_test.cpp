/*
 * Exercises the settings page through its real widgets: tab buttons are clicked, the switch is
 * toggled and the dialog answered, then labels, enabled flags and stored preferences are read
 * back. Outside state goes into ToolStandIns, Configuration and the context before the view that
 * reads it is built. The database tab learns the service's state through the event loop, so
 * settled() has to succeed before its controls are checked. The page and views borrow the
 * fixture's context, which outlives them.
 */
#include "window_fixture.h"

#include "core/cipher/open_encrypter.h"
#include "core/preferences/configuration.h"
#include "services/tool_stand_ins.h"
#include "state/firebird_settings.h"
#include "state/sync_service_status.h"
#include "state/ui_state.h"
#include "sync/job/start_detached.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/input_check_box.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/selectable_button.h"
#include "ui/kit/text_form_field.h"
#include "ui/settings/firebird_config_view.h"
#include "ui/settings/general_config_view.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/uninstall_service_dialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace corvane::test {
namespace {

class SettingsPageTest : public WindowTest {
protected:
    // Waits until the tab knows the service's state.
    static bool settled(FirebirdConfigView &view) {
        // The null test comes first because polling may start before the switch box exists. A Qt
        // child counts as visible only when its window is shown, so call show() on the view
        // beforehand; otherwise this runs to waitFor's limit and returns false.
        return waitFor([&view] { return view.switchBox() != nullptr && view.switchBox()->isVisible(); });
    }
};

TEST_F(SettingsPageTest, OpensOnTheDatabaseTabAndEachSwitchStartsAfresh) {
    ToolStandIns tools;
    SettingsPage page(context());
    page.resize(1000, 700);
    page.show();
    EXPECT_EQ(SettingsPage::tabNames(), (QStringList{QStringLiteral("Base de datos"), QStringLiteral("Velnor"),
                                                     QStringLiteral("Corvane Web"), QStringLiteral("General")}));
    ASSERT_EQ(page.tabButtons().size(), 4);
    EXPECT_TRUE(page.tabButtons().at(0)->isSelected());
    auto *first = qobject_cast<FirebirdConfigView *>(page.currentView());
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(settled(*first));
    // Typed but never saved, so the text can survive only inside this first view; the last check
    // uses it to tell a rebuilt tab from a reused one.
    first->hostField()->setText(QStringLiteral("10.1.1.1"));

    QTest::mouseClick(page.tabButtons().at(3), Qt::LeftButton);
    EXPECT_EQ(page.currentTab(), 3);
    EXPECT_TRUE(page.tabButtons().at(3)->isSelected());
    EXPECT_FALSE(page.tabButtons().at(0)->isSelected());
    EXPECT_NE(qobject_cast<GeneralConfigView *>(page.currentView()), nullptr);

    // A QPointer turns null when its widget is destroyed, so the wait below shows that the
    // replaced view is really freed.
    QPointer<QWidget> old(first);
    QTest::mouseClick(page.tabButtons().at(0), Qt::LeftButton);
    auto *again = qobject_cast<FirebirdConfigView *>(page.currentView());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(waitFor([&old] { return old.isNull(); }));
    EXPECT_EQ(again->hostField()->text(), QString());
}

TEST_F(SettingsPageTest, NarrowWindowScrollsTheTabStrip) {
    ToolStandIns tools;
    SettingsPage page(context());
    // The general tab asks for no width of its own, so the page can be narrower than the strip.
    page.selectTab(3);
    page.resize(330, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto *scroll = page.findChild<QScrollArea *>(QStringLiteral("settingsTabScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    for (SelectableButton *button : page.tabButtons()) {
        scroll->ensureWidgetVisible(button, 0, 0);
        // The position is relative to the viewport, so a fully shown button starts at 0 or more
        // and ends inside. With a viewport 320 wide and a button of 100, left may run from 0 to
        // 220.
        const int left = button->mapTo(scroll->viewport(), QPoint(0, 0)).x();
        EXPECT_GE(left, 0);
        EXPECT_LE(left + button->width(), scroll->viewport()->width());
    }
}

// What the tab lets the user do in each operating mode and service state.
TEST_F(SettingsPageTest, DatabaseTabFollowsModeServiceAndStoredPassword) {
    // Fields and button are open in the two middle rows, where the mode is on and the service is
    // not running. The caption follows the stored password alone: "Reconectar" when there is one.
    // A note of nullopt means the label must be hidden, and its text is then not compared.
    const struct {
        const char *name;
        bool mode;
        QByteArray service; // "" = not installed
        bool storedPassword;
        bool editable;
        bool buttonEnabled;
        QString button;
        std::optional<QString> note;
    } cases[] = {
        {"own timers", false, "", false, false, false, QStringLiteral("Conectar"), FirebirdConfigView::kIdleNote},
        {"service mode, stopped", true, "1  STOPPED", false, true, true, QStringLiteral("Conectar"), std::nullopt},
        {"service mode, password kept", true, "", true, true, true, QStringLiteral("Reconectar"), std::nullopt},
        {"service running", true, "4  RUNNING", true, false, false, QStringLiteral("Reconectar"),
         FirebirdConfigView::kActiveNote},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ToolStandIns tools;
        if (!c.service.isEmpty())
            tools.put(QStringLiteral("state"), c.service);
        Configuration::setUseSyncService(c.mode);
        Configuration::setUsernameFDB(QString());
        Configuration::setPasswordFDB(c.storedPassword ? OpenEncrypter().encripter(QStringLiteral("x")) : QString());
        // The mode is held twice, in the stored preference and in the context's ui state. Both are
        // set for each row, since the context carries over from one row to the next.
        context().ui().setUseSyncService(c.mode);
        startDetached(context().syncServiceStatus().refresh(), QStringLiteral("test"));
        FirebirdConfigView view(context());
        view.resize(900, 700);
        view.show();
        ASSERT_TRUE(waitFor([&] { return context().syncServiceStatus().value().hasValue(); }));
        ASSERT_TRUE(settled(view));

        EXPECT_EQ(view.isEditable(), c.editable);
        EXPECT_EQ(view.hostField()->isEnabled(), c.editable);
        EXPECT_EQ(view.passwordField()->isEnabled(), c.editable);
        // The stored user was set to empty above, so SYSDBA is the view's own default.
        EXPECT_EQ(view.userField()->text(), QStringLiteral("SYSDBA"));
        EXPECT_EQ(view.passwordField()->shownLabel().startsWith(c.storedPassword ? QStringLiteral("Nueva contraseña")
                                                                                 : QStringLiteral("password")),
                  true)
            << view.passwordField()->shownLabel().toStdString();
        EXPECT_EQ(view.connectButton()->look().label, c.button);
        EXPECT_EQ(view.connectButton()->acceptsPress(), c.buttonEnabled);
        EXPECT_EQ(view.noteLabel()->isVisible(), c.note.has_value());
        if (c.note) {
            EXPECT_EQ(view.noteLabel()->text(), *c.note);
        }
        EXPECT_EQ(view.switchBox()->value(), c.mode);
    }
}

// Unticking with the service installed asks first; "Cancelar" changes nothing.
TEST_F(SettingsPageTest, UninstallDialogAsksAndCancelKeepsTheService) {
    ToolStandIns tools;
    tools.put(QStringLiteral("state"), "4  RUNNING");
    Configuration::setUseSyncService(true);
    context().ui().setUseSyncService(true);
    FirebirdConfigView view(context());
    view.show();
    ASSERT_TRUE(settled(view));
    view.switchBox()->toggle();
    ASSERT_TRUE(waitFor([&view] { return view.uninstallDialog() != nullptr && view.uninstallDialog()->isVisible(); }));
    auto *dialog = qobject_cast<UninstallServiceDialog *>(view.uninstallDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), UninstallServiceDialog::kTitle);
    // The switch stays busy while the question is open. The opposite check comes only after the
    // wait for the dialog to be gone.
    EXPECT_TRUE(view.state().isSwitchBusy());

    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&view] { return view.uninstallDialog() == nullptr; }));
    EXPECT_FALSE(view.state().isSwitchBusy());
    // Cancelling has to leave three things as they were: the installed service, the stored
    // preference and the switch, which shows ticked again although it was toggled.
    EXPECT_TRUE(tools.installed());
    EXPECT_TRUE(Configuration::useSyncService());
    EXPECT_TRUE(view.switchBox()->value());
}

} // namespace
} // namespace corvane::test
