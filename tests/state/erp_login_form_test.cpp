/*
 * Drives the ERP login form against the ERP double and checks what a login leaves behind. The
 * form's fields are filled, login is awaited, and its result is compared with the messages, the
 * stored settings rows and the fields. One test walks through the possible endings from a fresh
 * session each time; the other logs in over an existing account and follows the change into the
 * rebuilt facade and the sale settings.
 */
#include "erp_state_fixture.h"

#include "state/configuracion_service.h"
#include "state/erp_login_form.h"

#include <functional>

namespace corvane::test {
namespace {

using Setting = ErpSaleSettings::Setting;

class ErpLoginFormTest : public ErpStateTest {
protected:
    ErpLoginForm &form() { return context().erpLogin(); }
    // login takes no arguments and reads these three fields, so they must be set before it is
    // called.
    void fill(const QString &email, const QString &password, const QString &empresa) {
        form().setUsername(email);
        form().setPassword(password);
        form().setEmpresaId(empresa);
    }
};

// Each way the ERP login ends: its result, the exact messages, what is stored and what the
// fields keep.
TEST_F(ErpLoginFormTest, LoginOutcomesMessagesRowsAndFields) {
    struct Case {
        const char *name;
        QString email;
        QString password;
        std::function<void()> arrange;
        // The value login returns, where true means failure. An empty field also gives false,
        // although nobody was logged in, so false alone does not prove success.
        bool failed;
        QList<UserMessage> messages;
        QMap<QString, QString> rows; // stored afterwards (ACCESS_TOKEN checked apart)
        // When false, both e-mail and password must end up blank, even if only one of them was
        // missing.
        bool fieldsKept;
        // Requests made by this case alone: an empty field stops the login before the ERP is
        // asked, while a row that cannot be saved fails after the ERP has answered.
        int accountCalls;
    };
    const QMap<QString, QString> none;
    const QMap<QString, QString> account = {{QStringLiteral("EMAIL"), kErpEmail},
                                            {QStringLiteral("PASSWORD"), kErpPassword},
                                            {QStringLiteral("BRANCH_ID"), QStringLiteral("17")}};
    const QList<Case> cases = {
        {"empty e-mail", QString(), kErpPassword, [] {}, false, {}, none, false, 0},
        {"empty password", kErpEmail, QString(), [] {}, false, {}, none, false, 0},
        {"wrong password",
         kErpEmail,
         QStringLiteral("otra"),
         [] {},
         true,
         {danger(ErpLoginForm::kNoToken)},
         none,
         true,
         1},
        {"row that can no longer be saved",
         QStringLiteral("  ") + kErpEmail + QStringLiteral(" "),
         kErpPassword,
         [this] {
             // The held rows name a row that was deleted meanwhile: its save fails.
             context().settings().configuraciones().set(
                 {Configuracion{999, 3, 5, QStringLiteral("EMAIL"), QStringLiteral("viejo@x.com"), std::nullopt}});
         },
         true,
         {danger(ConfiguracionService::kNotSaved)},
         none,
         true,
         1},
        {"account stored, e-mail and password trimmed",
         QStringLiteral("  ") + kErpEmail + QStringLiteral(" "),
         kErpPassword + QStringLiteral("  "),
         [] {},
         false,
         {},
         account,
         false,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restartSignedIn();
        // The double's counter keeps running across cases, so each case is measured as a
        // difference.
        const int accountsBefore = erp.accountCount();
        // Runs after the restart because it may replace the settings rows held by the context.
        c.arrange();
        fill(c.email, c.password, QStringLiteral("17"));
        EXPECT_EQ(await(form().login()), c.failed);
        EXPECT_EQ(messages(), c.messages);
        QMap<QString, QString> rows = stored();
        // The token is issued at login and cannot be listed in the table, so it is taken out and
        // compared by itself. Where no rows are expected it stays in the map, and a token left
        // behind after a failed login fails the comparison.
        if (!c.rows.isEmpty()) {
            EXPECT_EQ(rows.take(QStringLiteral("ACCESS_TOKEN")), erp.lastIssuedToken());
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(erp.accountCount() - accountsBefore, c.accountCalls);
        // Kept fields are compared with the text as typed: trimming applies to what is stored, so
        // the spaces around the e-mail survive a failed save.
        EXPECT_EQ(form().username(), c.fieldsKept ? c.email : QString());
        EXPECT_EQ(form().password(), c.fieldsKept ? c.password : QString());
        // The company field outlives every ending, including those that clear the other two.
        EXPECT_EQ(form().empresaId(), QStringLiteral("17"));
        // The password must not turn up in any collected line, whether the login worked or not.
        for (const QString &line : everythingSaid())
            EXPECT_FALSE(line.contains(kErpPassword)) << line.toStdString();
    }
}

// A login over an account already stored updates its rows in place; the new account's rows are
// read again, so the facade is rebuilt with the credentials and the choices are seeded anew (the
// price number from its row, the others reset because their rows are gone).
TEST_F(ErpLoginFormTest, LoginUpdatesRowsInPlaceAndRebuildsTheFacade) {
    store(QStringLiteral("EMAIL"), QStringLiteral("antes@tienda.example.com"));
    store(QStringLiteral("BRANCH_ID"), QStringLiteral("17"));
    store(QStringLiteral("NUMERO_PRECIO_ERP"), QStringLiteral("4"));
    const std::shared_ptr<ApiVelnorService> before = facade();
    ASSERT_NE(before, nullptr);
    // There is an e-mail and a branch but no password row, so this facade starts without
    // credentials.
    EXPECT_FALSE(before->withCredentials());
    const std::vector<Configuracion> rowsBefore = await(dao().getList(3, 5));
    // These two choices are set with no row stored beforehand in this test, unlike the price
    // number, which has one.
    context().erpSaleSettings().setSelection(Setting::listaPrecio, Catalogo{QStringLiteral("L"), QStringLiteral("L")});
    context().erpSaleSettings().setSelection(Setting::cajaCobro, Catalogo{QStringLiteral("C"), QStringLiteral("C")});

    fill(kErpEmail, kErpPassword, QStringLiteral("17"));
    EXPECT_FALSE(await(form().login()));

    const std::vector<Configuracion> rowsAfter = await(dao().getList(3, 5));
    // Checked before indexing. Only the two missing settings are inserted; the e-mail keeps its
    // row id and changes its value.
    ASSERT_EQ(rowsAfter.size(), rowsBefore.size() + 2); // PASSWORD and ACCESS_TOKEN added
    EXPECT_EQ(rowsAfter[0].id, rowsBefore[0].id);
    EXPECT_EQ(rowsAfter[0].valor, kErpEmail);
    const std::shared_ptr<ApiVelnorService> after = context().erp().current();
    ASSERT_NE(after, nullptr);
    // The old facade is still held here, so its address cannot be reused and differing pointers do
    // mean a new object.
    EXPECT_NE(after, before);
    EXPECT_TRUE(after->withCredentials());
    EXPECT_EQ(context().erpSaleSettings().selection(Setting::listaPrecio), std::nullopt);
    EXPECT_EQ(context().erpSaleSettings().selection(Setting::cajaCobro), std::nullopt);
    // Stops the test if the choice is empty, because the next line dereferences it.
    ASSERT_TRUE(context().erpSaleSettings().selection(Setting::numeroPrecio));
    EXPECT_EQ(context().erpSaleSettings().selection(Setting::numeroPrecio)->id, QStringLiteral("4"));
    EXPECT_EQ(messages(), QList<UserMessage>{});
}

} // namespace
} // namespace corvane::test
