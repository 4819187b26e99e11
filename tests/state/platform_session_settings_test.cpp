/*
 * Tests the tab that signs in to the platform, moves the program to another branch and registers
 * users, against both row stores. saveAndReconnect signs in first if a password was typed, then
 * compares the selected branch with the stored one and either finishes or stops to ask whether to
 * keep the sale settings. answerKeep completes that second path. The tests follow the stored
 * branch, the rows of each branch, the messages and the session generation, which shows how many
 * times the engines' session changed.
 */
#include "settings_store_fixture.h"

#include "records/sucursal.h"
#include "state/login_form.h"
#include "state/platform_branches.h"
#include "state/platform_session_settings.h"
#include "support/platform_double.h"
#include "sync/session/sync_session.h"

#include <functional>

namespace corvane::test {
namespace {

using Outcome = PlatformSessionSettings::Outcome;

const QString kUser = QStringLiteral("tienda@example.com");
const QString kClave = QStringLiteral("Clave-Tienda-1");
const QString kNewMail = QStringLiteral("nueva@example.com");
const QString kErpSecret = QStringLiteral("Secreta-ERP-1");

Sucursal branch(qint64 id) {
    Sucursal s;
    s.id = id;
    s.nombre = QStringLiteral("Sucursal %1").arg(id);
    return s;
}

// Checks the rules that need no platform: how the form becomes a user, and when the confirmation
// is accepted.
TEST(PlatformSessionRules, NewUserAndConfirmation) {
    const NewUserForm form{QStringLiteral("Ana Pérez"),    kNewMail,
                           QStringLiteral("551 234 5678"), QStringLiteral("PEAA800101XX1"),
                           QStringLiteral("Clave-9"),      QStringLiteral("Clave-9")};
    const Usuario u = PlatformSessionSettings::newUser(form);
    EXPECT_EQ(u.nombre, form.nombre);
    EXPECT_EQ(u.correo, kNewMail);
    EXPECT_EQ(u.pwd, form.password);
    // The spaces are taken out of the phone number: "551 234 5678" becomes "5512345678".
    EXPECT_EQ(u.telefono, QStringLiteral("5512345678"));
    EXPECT_EQ(u.empresa->estatus, QStringLiteral("A"));
    EXPECT_EQ(u.empresa->rfc, form.rfc);
    // A user registered here always gets role 2, "Empresa", with an active-looking company status
    // of "A"; the form has no say in either.
    EXPECT_EQ(u.rol->id, 2);
    EXPECT_EQ(u.rol->nombre, QStringLiteral("Empresa"));

    struct Case {
        QString password;
        QString confirmacion;
        std::optional<QString> error;
    };
    // An empty confirmation is reported as required, although it also differs from "a", so that
    // check comes before the comparison.
    const QList<Case> cases = {
        {QStringLiteral("a"), QString(), PlatformSessionSettings::kRequired},
        {QStringLiteral("a"), QStringLiteral("b"), PlatformSessionSettings::kMismatch},
        {QStringLiteral("a"), QStringLiteral("a"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlatformSessionSettings::confirmationError(c.password, c.confirmacion), c.error);
}

class PlatformSessionTest : public SettingsStoreTest {
protected:
    void SetUp() override {
        SettingsStoreTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it has to be tested here
        // before the platform is prepared.
        if (IsSkipped())
            return;
        ASSERT_TRUE(platform.isListening());
        preparePlatform();
    }
    void TearDown() override {
        // The tab was built on context(), so it goes before the base fixture is torn down.
        m_tab.reset();
        SettingsStoreTest::TearDown();
    }
    void preparePlatform() {
        platform.reset();
        platform.addUser({kUser, kClave, 7, 3, 5, QStringLiteral("ADMIN"), kUser});
        Preferences::setUrlApi(platform.baseUrl());
    }
    // The order matters: the tab is dropped before the restart, and the platform is prepared after
    // it so that the URL preference is in place for the new case.
    void restartAll() {
        m_tab.reset();
        restartEmpty();
        preparePlatform();
    }
    PlatformSessionSettings &tab() {
        // Built on first use, which leaves a case time to seed rows and choose a branch.
        if (!m_tab)
            m_tab = std::make_unique<PlatformSessionSettings>(context());
        return *m_tab;
    }
    // Only differences between two readings are compared, never the number itself.
    quint64 sessions() { return context().engines().session().generation(); }

    // Rows of the signed-in branch 5: the ERP account and the five sale settings.
    static QList<Configuracion> branchRows() {
        QList<Configuracion> out = {row(QStringLiteral("EMAIL"), QStringLiteral("erp@x.com")),
                                    row(QStringLiteral("BRANCH_ID"), QStringLiteral("17")),
                                    row(QStringLiteral("PASSWORD"), kErpSecret)};
        // Every sale setting gets the value "1"; the tests care about which names are copied.
        for (const QString &name : PlatformSessionSettings::kErpSaleSettings)
            out.append(row(name, QStringLiteral("1")));
        return out;
    }

    PlatformDouble platform;
    std::unique_ptr<PlatformSessionSettings> m_tab;
};

// "Guardar y Reconectar": the sign-in with a new password, the branch step, what is stored and
// exactly what the user is told.
TEST_P(PlatformSessionTest, SaveAndReconnect) {
    struct Case {
        const char *name;
        QString password;
        qint64 selected;
        QList<Configuracion> rows;      // of branch 5
        QList<Configuracion> theirRows; // of the selected branch
        Outcome outcome;
        qint64 branchAfter;
        QList<UserMessage> messages;
        // Login requests sent, including refused ones.
        int logins;
        // A sign-in and a move to another branch each count as one change, so doing both gives 2.
        quint64 sessionChanges;
    };
    const QList<Configuracion> none;
    // One sale setting is enough for branch 9 to count as having its own, so no question follows.
    const QList<Configuracion> sale = {row(QStringLiteral("PAYMENT_ID"), QStringLiteral("4"), 9)};
    const QList<Configuracion> plain = {row(QStringLiteral("EMAIL"), QStringLiteral("otra@x.com"), 9)};
    // A refused password ends the action before the branch step, so the stored branch stays 5
    // although 9 was selected. With no rows in branch 5 there is nothing to keep, so the move to 9
    // goes ahead and is confirmed. If branch 9 holds only an EMAIL row, the tab asks first and
    // changes nothing until it is answered.
    const QList<Case> cases = {
        {"empty password, stored branch", {}, 5, branchRows(), none, Outcome::done, 5, {}, 0, 0},
        {"new password, stored branch", kClave, 5, branchRows(), none, Outcome::done, 5, {}, 1, 1},
        {"refused password",
         QStringLiteral("otra"),
         9,
         branchRows(),
         none,
         Outcome::loginFailed,
         5,
         {danger(QStringLiteral("[Usuario o contraseña incorrectos]\n"))},
         1,
         0},
        {"new password, branch without rows here",
         kClave,
         9,
         none,
         none,
         Outcome::done,
         9,
         {success(PlatformSessionSettings::kReconnected)},
         1,
         2},
        {"branch that has its sale settings", {}, 9, branchRows(), sale, Outcome::done, 9, {}, 0, 1},
        {"branch without sale settings asks", {}, 9, branchRows(), plain, Outcome::askKeep, 5, {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restartAll();
        seed(c.theirRows);
        seed(c.rows);
        context().loginForm().setUsername(kUser);
        // An empty password means the current session is kept and no login is sent.
        context().loginForm().setPassword(c.password);
        context().branches().setSelected(branch(c.selected));
        const int logins = platform.loginCount();
        const quint64 before = sessions();

        EXPECT_EQ(await(tab().saveAndReconnect()), c.outcome);
        EXPECT_EQ(Preferences::sucursalId(), c.branchAfter);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(platform.loginCount() - logins, c.logins);
        EXPECT_EQ(sessions() - before, c.sessionChanges);
        // The tab stays busy while the keep question is open; the other outcomes release it.
        EXPECT_EQ(tab().isBusy(), c.outcome == Outcome::askKeep);
        // A missing value counts as an empty list, which fits the case where branch 9 has no rows.
        if (c.branchAfter == 9) { // the rows held now are those of the new branch
            EXPECT_EQ(rows().configuraciones().value().value_or(QList<Configuracion>{}), await(rows().rowsOfBranch(9)));
        }
    }
}

// The answers to the keep question: which rows reach the new branch, where the program ends.
TEST_P(PlatformSessionTest, KeepQuestionAnswers) {
    QStringList all;
    for (const Configuracion &r : branchRows())
        all.append(r.nombre);
    // The ERP account rows, which are copied whether the answer is yes or no.
    const QStringList account = {QStringLiteral("EMAIL"), QStringLiteral("BRANCH_ID"), QStringLiteral("PASSWORD")};
    struct Case {
        const char *name;
        // No value means that the question was closed without an answer, which cancels the move:
        // nothing is copied and branch 5 remains.
        std::optional<bool> answer;
        QStringList copied;
        qint64 branchAfter;
        quint64 sessionChanges;
    };
    const QList<Case> cases = {
        {"SI copies every row", true, all, 9, 1},
        {"NO leaves the sale settings", false, account, 9, 1},
        {"closed stays", std::nullopt, {}, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restartAll();
        // Gives branch 9 a row that is no sale setting, so the question is asked. It is taken out
        // of the comparison below because it was there before the copy.
        seed({row(QStringLiteral("OTRA"), QStringLiteral("x"), 9)});
        seed(branchRows());
        context().branches().setSelected(branch(9));
        ASSERT_EQ(await(tab().saveAndReconnect()), Outcome::askKeep);
        // Read after the question has come up, so the difference covers the answer alone.
        const quint64 before = sessions();

        await(tab().answerKeep(c.answer));
        // The keys of a QMap come in ascending order, which is why the expected names are sorted
        // before comparing.
        QStringList copied = storedValues(9).keys();
        copied.removeOne(QStringLiteral("OTRA"));
        QStringList expected = c.copied;
        expected.sort();
        EXPECT_EQ(copied, expected);
        EXPECT_EQ(Preferences::sucursalId(), c.branchAfter);
        EXPECT_EQ(sessions() - before, c.sessionChanges);
        // The move ends silently after an answer, unlike the direct move that confirms with
        // kReconnected.
        EXPECT_EQ(messages(), QList<UserMessage>{});
        if (!c.copied.isEmpty()) { // a copied secret reads back as it was, not enciphered twice
            EXPECT_EQ(storedValues(9).value(QStringLiteral("PASSWORD")), kErpSecret);
        }
        EXPECT_FALSE(tab().isBusy());
        for (const Configuracion &r : stored(9)) {
            // The seeded row is left out, since only copied rows have to carry company id 3.
            if (r.nombre != QLatin1String("OTRA")) {
                EXPECT_EQ(r.empresaApiId, 3);
            }
        }
    }
}

// The registration followed by the sign-in with the new account.
TEST_P(PlatformSessionTest, RegisterThenSignIn) {
    const NewUserForm form{QStringLiteral("Ana Pérez"),    kNewMail,
                           QStringLiteral("551 234 5678"), QStringLiteral("PEAA800101XX1"),
                           QStringLiteral("Clave-9"),      QStringLiteral("Clave-9")};
    struct Case {
        const char *name;
        NewUserForm form;
        std::function<void(PlatformDouble &)> arrange;
        bool ok;
        QList<UserMessage> messages;
        int registered;
    };
    // Differs from the good form only in the e-mail, which already belongs to the user added by
    // preparePlatform.
    NewUserForm taken = form;
    taken.correo = kUser;
    // A taken e-mail stops everything before the sign-in, so a single message is shown. If only
    // the sign-in fails, the new account remains on the platform, the registration message still
    // comes first and the result is false.
    const QList<Case> cases = {
        {"registered and signed in",
         form,
         {},
         true,
         {success(LoginForm::kRegistered), success(PlatformSessionSettings::kRegisteredSignedIn)},
         1},
        {"e-mail taken", taken, {}, false, {danger(QStringLiteral("[Correo - El correo ya está registrado]\n"))}, 0},
        {"sign-in refused after the registration",
         form,
         [](PlatformDouble &p) { p.fail("POST", QStringLiteral("Login/Login"), PlatformFault::html500()); },
         false,
         {success(LoginForm::kRegistered),
          danger(QStringLiteral("[error - Exception: HTML response or empty data]\n"))},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restartAll();
        // Set after restartAll, whose reset of the platform comes first.
        if (c.arrange)
            c.arrange(platform);
        EXPECT_EQ(await(tab().registerUser(c.form)), c.ok);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_FALSE(tab().isBusy());
        // Counts registrations only, as the user added during preparation is not in this list.
        // Asserted because first() is read next.
        ASSERT_EQ(platform.usuarios().size(), c.registered);
        if (c.registered) {
            // The phone number must also arrive at the platform without its spaces.
            EXPECT_EQ(QString::fromStdString(platform.usuarios().first()["telefono"].get<std::string>()),
                      QStringLiteral("5512345678"));
        }
        if (c.ok) {
            // The session now belongs to the new account, not to the one prepared for the fixture.
            EXPECT_EQ(Preferences::username(), kNewMail);
        }
    }
}

// Runs the sign-in, keep-question and registration tests once for each store.
INSTANTIATE_TEST_SUITE_P(BothStores, PlatformSessionTest, ::testing::Values(RowStore::sqlite, RowStore::firebird),
                         rowStoreName);

} // namespace
} // namespace corvane::test
