/*
 * Drives the login screen against the fixture's platform and stores, from migration through
 * sign-in and registration to the store address, the theme and the support link. Depending on what
 * it checks, a test opens a RootWindow, builds a bare LoginCard on the shared form, or does both.
 * Results that arrive later are polled for with waitFor, while the card's own checks are read
 * directly after submit. The platform's request counts show what was sent and what was held back.
 */
#include "window_fixture.h"

#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "platform/session_token.h"
#include "state/login_form.h"
#include "ui/kit/button_tooltip.h"
#include "ui/kit/buttons.h"
#include "ui/kit/input_check_box.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/popover_panel.h"
#include "ui/kit/text_form_field.h"
#include "ui/login/login_card.h"
#include "ui/login/login_view.h"
#include "ui/messages/snack_bar_overlay.h"
#include "ui/shell/root_window.h"

#include <QLineEdit>
#include <QSignalSpy>

namespace corvane::test {
namespace {

// Names under which the card finds its inputs: the first two belong to signing in, the other six
// to registration. The popover's "urlTienda" is not among them.
const QStringList kFields = {"usuario", "contrasena", "nombre", "rfc", "telefono", "correo", "clave", "confirmar"};

class LoginScreenTest : public WindowTest {
protected:
    // The window works on the fixture's context, so a test reaches the same stores, form and
    // messages through context(). The caller owns the window, which is destroyed at the end of the
    // test.
    std::unique_ptr<RootWindow> openWindow() {
        auto window = std::make_unique<RootWindow>(context());
        window->show();
        return window;
    }
    // Gives null when no KitButton of that object name lies below `root`.
    static KitButton *button(QWidget *root, const char *name) {
        return root->findChild<KitButton *>(QString::fromLatin1(name));
    }
    static void press(KitButton *b) {
        // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test
        // goes on.
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
};

TEST_F(LoginScreenTest, WindowTitleSizesAndFirstRoute) {
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Corvane Local"));
    EXPECT_EQ(window->size(), QSize(1080, 720));
    EXPECT_EQ(window->minimumSize(), QSize(700, 420));
    // Both sides are below the minimum, so the window stops at 700 x 420.
    window->resize(300, 200);
    EXPECT_EQ(window->size(), QSize(700, 420));
    EXPECT_EQ(window->route(), QStringLiteral("login"));
    // After the first frame the messenger is given to the snack-bar service.
    ASSERT_TRUE(waitFor([&] { return context().messages().hasMessenger(); }));
}

TEST_F(LoginScreenTest, NoStoredLoginShowsTheCardOnceMigratedAndChecked) {
    auto window = openWindow();
    LoginView *view = window->loginView();
    // Has to be read before the first wait, which lets the migration move on.
    EXPECT_EQ(view->area(), QStringLiteral("migrating"));
    await(context().stores().migrate());
    // The end of the migration is not enough: the view still has to look for a stored login before
    // it shows the card, hence the polling.
    ASSERT_TRUE(waitFor([&] { return view->area() == QStringLiteral("card"); }));
    EXPECT_EQ(window->route(), QStringLiteral("login"));
    EXPECT_EQ(platform.countOf("GET", QStringLiteral("Usuarios")), 0); // no token: no request
}

TEST_F(LoginScreenTest, StoredLoginStillAcceptedGoesToTheApplication) {
    // The token is valid for another hour, well beyond the test. Token and ids are stored before
    // the window opens, so that its start-up check finds them.
    const QString token =
        platform.issueToken(QStringLiteral("tienda@example.com"), QDateTime::currentDateTimeUtc().addSecs(3600));
    SessionToken::store(token);
    Preferences::setUserId(7);
    Preferences::setEmpresaId(3);
    auto window = openWindow();
    ASSERT_TRUE(waitFor([&] { return window->route() == QStringLiteral("app"); }));
    EXPECT_TRUE(window->loginView()->isChecking()); // the card was never shown
}

TEST_F(LoginScreenTest, FailedMigrationLeavesTheAreaEmpty) {
    // A directory takes the place of the database file. SQLite cannot open it, so the migration
    // fails.
    ASSERT_TRUE(QDir().mkpath(AppPaths::sqliteDir() + QStringLiteral("/corvaneErp.sqlite")));
    auto window = openWindow();
    EXPECT_FALSE(await(context().stores().migrate()));
    ASSERT_TRUE(waitFor([&] { return window->loginView()->area() == QStringLiteral("nothing"); }));
}

// The card's checks: which texts stand under which fields, and whether anything is sent.
TEST_F(LoginScreenTest, ValidationTexts) {
    // One round of the table. A field missing from `input` is set to empty text, and a field
    // missing from `errors` must show no error at all.
    struct Case {
        const char *name;
        bool registerMode;
        QMap<QString, QString> input;
        QMap<QString, QString> errors;
    };
    // In the last case all six registration fields are filled, so only the comparison of "uno"
    // with "dos" can fail and the single error stands under "confirmar".
    const QList<Case> cases = {
        {"login, both empty", false, {}, {{"usuario", LoginCard::kRequired}, {"contrasena", LoginCard::kRequired}}},
        {"login, password empty", false, {{"usuario", "a@b.c"}}, {{"contrasena", LoginCard::kRequired}}},
        {"register, all empty",
         true,
         {},
         {{"nombre", LoginCard::kRequired},
          {"rfc", LoginCard::kRequired},
          {"telefono", LoginCard::kRequired},
          {"correo", LoginCard::kRequired},
          {"clave", LoginCard::kRequired},
          {"confirmar", LoginCard::kConfirmEmpty}}},
        {"register, passwords differ",
         true,
         {{"nombre", "Ana"},
          {"rfc", "XAXX010101000"},
          {"telefono", "5512345678"},
          {"correo", "ana@example.com"},
          {"clave", "uno"},
          {"confirmar", "dos"}},
         {{"confirmar", LoginCard::kMismatch}}},
    };
    // One card serves all cases, so each round also shows that the errors of the round before are
    // gone.
    LoginCard card(context().loginForm());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        card.setRegisterMode(c.registerMode);
        // Fields of both modes are written, including those the current mode does not use, so no
        // text is left over from an earlier case.
        for (const QString &name : kFields)
            card.field(name)->setText(c.input.value(name));
        // The form holds a user name of its own; setting it along with the field keeps the two in
        // step.
        context().loginForm().setUsername(c.input.value(QStringLiteral("usuario")));
        card.submit();
        // The checks run inside submit and stop it before a request starts, so the card is idle as
        // soon as the call returns and no wait is needed.
        EXPECT_FALSE(card.isBusy());
        for (const QString &name : kFields)
            EXPECT_EQ(card.errorOf(name), c.errors.value(name)) << name.toStdString();
    }
    // Counted once after the loop: none of the four cases may have sent a sign-in or a
    // registration.
    EXPECT_EQ(platform.loginCount(), 0);
    EXPECT_EQ(platform.countOf("POST", QStringLiteral("Usuarios")), 0);
    // "Telefono" takes digits only.
    card.setRegisterMode(true);
    card.field(QStringLiteral("telefono"))->clear();
    // Typed key by key because a line edit's validator does not hold back setText. The "a" and the
    // "-" are dropped, which leaves "5512".
    QTest::keyClicks(card.field(QStringLiteral("telefono")), QStringLiteral("55a-12"));
    EXPECT_EQ(card.field(QStringLiteral("telefono"))->text(), QStringLiteral("5512"));
}

TEST_F(LoginScreenTest, EnterSignsInAndOpensTheApplication) {
    auto window = openWindow();
    await(context().stores().migrate());
    LoginView *view = window->loginView();
    // The card must be up before its fields are fetched and typed into.
    ASSERT_TRUE(waitFor([&] { return view->area() == QStringLiteral("card"); }));
    LoginCard *card = view->card();
    QLineEdit *user = card->field(QStringLiteral("usuario"));
    // Enter with an empty password: only the check's text.
    QTest::keyClicks(user, QStringLiteral("tienda@example.com"));
    // Return in the user field submits just as it does in the password field further down.
    QTest::keyClick(user, Qt::Key_Return);
    EXPECT_EQ(card->errorOf(QStringLiteral("contrasena")), LoginCard::kRequired);
    EXPECT_EQ(platform.loginCount(), 0);

    QLineEdit *password = card->field(QStringLiteral("contrasena"));
    QTest::keyClicks(password, QStringLiteral("Clave-1"));
    EXPECT_EQ(context().loginForm().password(), QStringLiteral("Clave-1")); // the shared field
    // Ticked before signing in, so that the user name is expected in Configuration afterwards.
    card->rememberBox()->toggle();
    EXPECT_TRUE(context().loginForm().saveName());
    QTest::keyClick(password, Qt::Key_Return);
    // The route changes only after the platform has answered, so the checks below must follow this
    // wait.
    ASSERT_TRUE(waitFor([&] { return window->route() == QStringLiteral("app"); }));
    EXPECT_FALSE(card->isBusy());
    EXPECT_EQ(Preferences::userId(), 7);
    EXPECT_EQ(Configuration::savename(), QStringLiteral("tienda@example.com"));
    EXPECT_EQ(password->text(), QString()); // emptied by the form
}

TEST_F(LoginScreenTest, FailedSignInShowsThePlatformTextAndStays) {
    auto window = openWindow();
    // The failure text travels through the message service, so the window's overlay has to be
    // registered there before anything is submitted.
    ASSERT_TRUE(waitFor([&] { return context().messages().hasMessenger(); }));
    // This card is separate from the window's own but shares the form and the context, so its
    // message still has to appear in the window's overlay.
    LoginCard card(context().loginForm());
    card.field(QStringLiteral("usuario"))->setText(QStringLiteral("tienda@example.com"));
    context().loginForm().setUsername(QStringLiteral("tienda@example.com"));
    context().loginForm().setPassword(QStringLiteral("mala"));
    // Connected before submit, so the signal cannot be missed.
    QSignalSpy shown(window->messenger(), &SnackBarOverlay::messageShown);
    card.submit();
    ASSERT_TRUE(waitFor([&] { return shown.count() == 1; }));
    EXPECT_FALSE(card.isBusy());
    EXPECT_EQ(window->route(), QStringLiteral("login"));
    // The first entry of the spy is the argument list of the first emission, and its first element
    // is the message.
    const auto message = shown.first().first().value<UserMessage>();
    EXPECT_EQ(message.type, SnackBarType::danger);
    // Only the form was given the password, so this shows both that it reaches the card's field
    // and that a failed sign-in keeps it. A successful one empties the field.
    EXPECT_EQ(card.field(QStringLiteral("contrasena"))->text(), QStringLiteral("mala"));
}

TEST_F(LoginScreenTest, RegistrationReturnsToLoginWithTheEmail) {
    LoginCard card(context().loginForm());
    card.setRegisterMode(true);
    const QMap<QString, QString> input = {{"nombre", "Ana Pérez"},    {"rfc", "XAXX010101000"},
                                          {"telefono", "5512345678"}, {"correo", "ana@example.com"},
                                          {"clave", "Clave-Nueva-1"}, {"confirmar", "Clave-Nueva-1"}};
    for (auto it = input.begin(); it != input.end(); ++it)
        card.field(it.key())->setText(it.value());
    card.submit();
    // Being busy here proves that the request is under way. Without this check the wait below
    // could pass at once, before any answer had come.
    EXPECT_TRUE(card.isBusy());
    ASSERT_TRUE(waitFor([&] { return !card.isBusy(); }));
    EXPECT_FALSE(card.registerMode());
    EXPECT_EQ(card.field(QStringLiteral("usuario"))->text(), QStringLiteral("ana@example.com"));
    // All six registration fields must come back empty, both passwords included; the e-mail lives
    // on only in the user field.
    for (auto it = input.begin(); it != input.end(); ++it)
        EXPECT_EQ(card.field(it.key())->text(), QString()) << it.key().toStdString();
    // ASSERT rather than EXPECT, since first() below needs a request in the list.
    ASSERT_EQ(platform.countOf("POST", QStringLiteral("Usuarios")), 1);
    const Json sent = parseJson(platform.requestsTo("POST", QStringLiteral("Usuarios")).first().body);
    // value() falls back to its second argument when a key is absent, so an absent key shows up as
    // a failed comparison.
    EXPECT_EQ(sent.value("correo", ""), "ana@example.com");
    EXPECT_EQ(sent["rol"].value("id", 0), 2);
    EXPECT_EQ(sent["rol"].value("nombre", ""), "Empresa");
    EXPECT_EQ(sent["empresa"].value("rfc", ""), "XAXX010101000");
    EXPECT_EQ(sent["empresa"].value("estatus", ""), "A");
}

TEST_F(LoginScreenTest, StoreUrlPopoverCancelKeepsAndSaveStoresEvenEmpty) {
    auto window = openWindow();
    await(context().stores().migrate());
    ASSERT_TRUE(waitFor([&] { return window->loginView()->area() == QStringLiteral("card"); }));
    LoginCard *card = window->loginView()->card();
    // Read before the steps, because the second one overwrites it.
    const QString stored = Preferences::urlApi();
    // One opening of the popover: the button pressed, the text entered before it, and the address
    // expected in Preferences afterwards.
    struct Step {
        const char *button;
        QString typed;
        QString storedAfter;
    };
    // The order counts: cancelling is compared with the original address, which is replaced once
    // the second step has saved an empty one.
    const QList<Step> steps = {{"urlCancel", QStringLiteral("https://otra.example.com/api/"), stored},
                               {"urlSave", QString(), QString()}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.button);
        card->storeUrlButton()->open();
        ASSERT_TRUE(waitFor([&] { return card->storeUrlButton()->isOpen(); }));
        // Looked up after each opening, so the pointer belongs to the panel on show now.
        QLineEdit *url = card->field(QStringLiteral("urlTienda"));
        ASSERT_NE(url, nullptr);
        url->setText(s.typed);
        press(button(card->storeUrlButton()->panel(), s.button));
        // Both buttons close the popover; the stored address is read only after that.
        ASSERT_TRUE(waitFor([&] { return !card->storeUrlButton()->isOpen(); }));
        EXPECT_EQ(Preferences::urlApi(), s.storedAfter.isNull() ? QString() : s.storedAfter);
    }
}

TEST_F(LoginScreenTest, ThemeToggleSwitchesOncePerLock) {
    Pauses::setScaleForTests(1); // the 400 ms lock must still be on for the second press
    auto window = openWindow();
    LoginView *view = window->loginView();
    EXPECT_FALSE(AppTheme::isDark());
    view->toggleTheme();
    // Falls within the lock and must be ignored. If it counted, the two switches would cancel out
    // and the theme would be light again.
    view->toggleTheme();
    EXPECT_TRUE(AppTheme::isDark());
    EXPECT_TRUE(Configuration::modeDark());
    EXPECT_TRUE(view->themeLocked());
    // Once the lock has run out, the next switch takes effect again and leads back to light.
    ASSERT_TRUE(waitFor([&] { return !view->themeLocked(); }));
    view->toggleTheme();
    EXPECT_FALSE(AppTheme::isDark());
    EXPECT_FALSE(Configuration::modeDark());
    ASSERT_TRUE(waitFor([&] { return !view->themeLocked(); }));
}

// The card's kit controls take the colours of the theme switched to, and every button keeps its
// label clear of its rounded ends.
TEST_F(LoginScreenTest, CardFollowsTheThemeAndPadsItsButtons) {
    // Created before the first switch, so the card has to bring its own controls up to date when
    // the theme changes.
    LoginCard card(context().loginForm());
    card.resize(card.sizeHint());
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::instance().apply(dark);
        const ThemeData &theme = AppTheme::current();
        // Built after the switch, the probe shows how a new field looks under this theme; the
        // card's older fields must match it.
        TextFormField probe(QStringLiteral("Usuario"));
        for (const QString &name : kFields) {
            const InputDecoration &look = card.textField(name)->decoration();
            EXPECT_EQ(look.fill, probe.decoration().fill) << name.toStdString();
            EXPECT_EQ(look.enabledBorder, probe.decoration().enabledBorder) << name.toStdString();
        }
        // First the buttons rebuilt by the switch itself, then those of the other mode.
        for (int round = 0; round < 2; ++round) {
            // The mode flips once per theme, so the light pass begins in the mode the dark pass
            // ended with and both modes are seen under both themes.
            if (round == 1)
                card.setRegisterMode(!card.registerMode());
            // Fetched again in each round: a switch of theme or mode rebuilds the buttons, and a
            // pointer kept from before could be left dangling.
            KitButton *secondary = button(&card, "secondaryButton");
            ASSERT_NE(secondary, nullptr);
            SecondaryButtonOptions options;
            // Only the fill is compared, so the label is all that the expected options take over.
            options.text = secondary->look().label;
            EXPECT_EQ(secondary->look().fill,
                      resolvePrimaryButton(Buttons::secondaryOptions(options, theme), true, theme).fill);
            for (KitButton *b : {button(&card, "primaryButton"), secondary}) {
                const double label = QFontMetricsF(b->look().labelStyle.font()).horizontalAdvance(b->look().label);
                EXPECT_GE(b->look().padHor, 12) << b->look().label.toStdString();
                // The padding counts on both sides: a label 60 wide with a padding of 12 needs a
                // button at least 84 wide.
                EXPECT_GE(b->sizeHint().width(), label + 2 * b->look().padHor) << b->look().label.toStdString();
            }
        }
    }
}

// Needs no fixture, as the address comes from a static function. Spaces must be %20, because a "+"
// in a mailto link stands for itself; the comma becomes %2C and the final full stop stays as it
// is.
TEST(SupportLinks, MailLinkIsPercentEncoded) {
    EXPECT_EQ(LoginView::supportMailUrl(),
              QStringLiteral("mailto:soporte@corvane.example.com?subject=Ayuda%20con%20Corvane%20Local%20ERP"
                             "&body=Hola%2C%20necesito%20soporte%20con%20Corvane%20Local%20ERP."));
}

} // namespace
} // namespace corvane::test
