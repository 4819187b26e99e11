#include "state/erp_state_fixture.h"

#include "core/cipher/open_encrypter.h"
#include "core/preferences/configuration.h"
#include "state/erp_login_form.h"
#include "state/ui_state.h"
#include "store/firebird/firebird_service.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/async_dropdown_row.h"
#include "ui/kit/choice_dropdown.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/text_form_field.h"
#include "ui/settings/erp_login_card.h"
#include "ui/settings/erp_settings_tab.h"
#include "ui/settings/modal_barrier.h"

#include <QLineEdit>
#include <QTest>

#include <functional>

namespace corvane::test {
namespace {

using Setting = ErpSaleSettings::Setting;
using Cover = ErpSettingsTab::Cover;
using Body = ErpSettingsTab::Body;

class ErpSettingsTabTest : public ErpStateTest {
protected:
    void TearDown() override {
        m_tab.reset();
        ErpStateTest::TearDown();
    }
    // A new tab, shown, once its facade and lists have settled.
    ErpSettingsTab &openTab() {
        m_tab.reset();
        m_tab = std::make_unique<ErpSettingsTab>(context());
        m_tab->resize(1000, 700);
        m_tab->show();
        settle();
        return *m_tab;
    }
    // Until the facade, every list and every pending rebuild are done.
    void settle() {
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                if (m_tab->body() == Body::loading)
                    return false;
                for (Setting s : ErpSaleSettings::kAll) {
                    AsyncDropdownRow *row = m_tab->dropdown(s);
                    if (row && row->model().state == AsyncRowModel::State::loading)
                        return false;
                }
                return true;
            },
            20000));
        QCoreApplication::processEvents();
    }
    void setFirebird(bool on) {
        Configuration::setHostFDB(on ? QStringLiteral("127.0.0.1") : QString());
        Configuration::setPathFDB(on ? QStringLiteral("/tmp/no-existe.fdb") : QString());
        Configuration::setUsernameFDB(on ? QStringLiteral("SYSDBA") : QString());
        Configuration::setPasswordFDB(on ? OpenEncrypter().encripter(QStringLiteral("clave")) : QString());
        context().stores().rebuildFirebirdService();
    }
    QString shownError(Setting s) const {
        AsyncDropdownRow *row = m_tab->dropdown(s);
        return row && row->messageLabel() && row->messageLabel()->isVisible() ? row->messageLabel()->text() : QString();
    }

    std::unique_ptr<ErpSettingsTab> m_tab;
};

// What covers the tab and what its header says, by operating mode, Firebird settings and the
// rows held.
TEST_F(ErpSettingsTabTest, CoversAndHeaderFollowTheState) {
    struct Case {
        const char *name;
        bool useSyncService;
        bool firebird;
        QStringList rows; // stored before the tab opens
        Cover cover;
        QString header;
        QString button;
    };
    const QStringList account = {QStringLiteral("EMAIL"), QStringLiteral("PASSWORD")};
    const QList<Case> cases = {
        {"no account, own timers",
         false,
         false,
         {},
         Cover::loginCard,
         ErpSettingsTab::kToConfigure,
         ErpSettingsTab::kSave},
        {"no account, own timers, Firebird set",
         false,
         true,
         {},
         Cover::loginCard,
         ErpSettingsTab::kToConfigure,
         ErpSettingsTab::kSave},
        {"service mode without Firebird: only the notice",
         true,
         false,
         {},
         Cover::databaseNotice,
         ErpSettingsTab::kToConfigure,
         ErpSettingsTab::kSave},
        {"service mode without Firebird, with an account", true, false, account, Cover::databaseNotice,
         ErpSettingsTab::kToConfigure, ErpSettingsTab::kSave},
        {"account, not configured", false, false, account, Cover::none, ErpSettingsTab::kToConfigure,
         ErpSettingsTab::kSave},
        {"account, configured", false, false, account + QStringList{QStringLiteral("LISTA_PRECIO_ERP")}, Cover::none,
         ErpSettingsTab::kConfigured, ErpSettingsTab::kUpdate},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_tab.reset();
        restartSignedIn();
        await(dao().getList()); // opens the store
        for (const std::vector<Configuracion> rows = await(dao().getList()); const Configuracion &row : rows)
            await(dao().deleteById(*row.id));
        for (const QString &name : c.rows)
            store(name, name == QLatin1String("PASSWORD") ? kErpPassword
                        : name == QLatin1String("EMAIL")  ? kErpEmail
                                                          : ErpFixture::kListGeneral);
        setFirebird(c.firebird);
        context().ui().setUseSyncService(c.useSyncService);
        if (c.useSyncService) {
            // The rows come from Firebird then, which is not reachable here: give them directly.
            QList<Configuracion> held;
            for (const QString &name : c.rows)
                held.append(Configuracion{1, 3, 5, name, QStringLiteral("x"), std::nullopt});
            context().settings().configuraciones().set(held);
        }
        ErpSettingsTab &tab = openTab();
        EXPECT_EQ(tab.body(), Body::settings);
        EXPECT_EQ(tab.cover(), c.cover);
        EXPECT_EQ(tab.headerText(), c.header);
        ASSERT_NE(tab.saveButton(), nullptr);
        EXPECT_EQ(tab.saveButton()->look().label, c.button);
        EXPECT_EQ(tab.barrier() != nullptr, c.cover != Cover::none);
        if (tab.barrier()) {
            EXPECT_EQ(tab.barrier()->accessibleName(), QStringLiteral("Cargando"));
        }
        EXPECT_EQ(tab.loginCard() != nullptr, c.cover == Cover::loginCard);
    }
}

// Loading and failure of the facade replace the card.
TEST_F(ErpSettingsTabTest, LoadingAndErrorStates) {
    ErpSettingsTab &tab = openTab();
    context().erp().facade().setLoading();
    QCoreApplication::processEvents();
    EXPECT_EQ(tab.body(), Body::loading);
    EXPECT_EQ(tab.cover(), Cover::none);
    context().erp().facade().setError(QStringLiteral("sin filas"));
    QCoreApplication::processEvents();
    EXPECT_EQ(tab.body(), Body::error);
    EXPECT_EQ(tab.saveButton(), nullptr);
}

// The login card: empty fields show their messages and call nothing; a wrong account keeps the
// card with its danger message; the right one hides the card for good and the tab shows the
// account's branch.
TEST_F(ErpSettingsTabTest, LoginCardActions) {
    ErpSettingsTab &tab = openTab();
    ASSERT_EQ(tab.cover(), Cover::loginCard);
    tab.login();
    for (const char *name : {"usuario", "contrasena", "empresaId"})
        EXPECT_EQ(tab.loginCard()->field(QString::fromLatin1(name))->errorText(), QStringLiteral("Campo requerido*"))
            << name;
    EXPECT_EQ(erp.accountCount(), 0);

    ErpLoginForm &form = context().erpLogin();
    form.setUsername(kErpEmail);
    form.setPassword(QStringLiteral("otra"));
    form.setEmpresaId(QStringLiteral("17"));
    EXPECT_EQ(tab.loginCard()->field(QStringLiteral("empresaId"))->text(), QStringLiteral("17"));
    EXPECT_EQ(tab.empresaField()->text(), QStringLiteral("17")); // one field behind both
    tab.login();
    EXPECT_TRUE(tab.isLoggingIn());
    EXPECT_TRUE(tab.loginCard()->isBusy());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tab.isLoggingIn(); }, 20000));
    EXPECT_EQ(tab.cover(), Cover::loginCard);
    EXPECT_EQ(messages(), QList<UserMessage>{danger(ErpLoginForm::kNoToken)});
    EXPECT_EQ(form.username(), kErpEmail);

    form.setPassword(kErpPassword);
    tab.login();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tab.isLoggingIn(); }, 20000));
    settle();
    EXPECT_EQ(tab.cover(), Cover::none);
    EXPECT_TRUE(context().erp().current()->withCredentials());
    EXPECT_EQ(form.username(), QString());
    EXPECT_EQ(tab.empresaField()->text(), QStringLiteral("17"));
    EXPECT_EQ(stored().value(QStringLiteral("BRANCH_ID")), QStringLiteral("17"));
}

// "Empresa Id" is filled once from "BRANCH_ID": a cleared field is filled again only while the
// first fill has not happened.
TEST_F(ErpSettingsTabTest, EmpresaIdFilledOnceFromTheRows) {
    storeAccount();
    context().erpLogin().setEmpresaId(QStringLiteral("99"));
    ErpSettingsTab &tab = openTab();
    EXPECT_EQ(tab.empresaField()->text(), QStringLiteral("99")); // typed text is kept, no fill yet
    context().erpLogin().setEmpresaId(QString());
    await(context().erp().reload());
    settle();
    EXPECT_EQ(tab.empresaField()->text(), QStringLiteral("17"));
    context().erpLogin().setEmpresaId(QString());
    await(context().erp().reload());
    settle();
    EXPECT_EQ(tab.empresaField()->text(), QString());
}

// Saving: each missing choice shows its message and nothing is stored; with all five chosen
// the rows are stored, the success message shown, and the header turns to "configurado".
TEST_F(ErpSettingsTabTest, SaveValidatesStoresAndReloads) {
    storeAccount();
    ErpSettingsTab &tab = openTab();
    ASSERT_EQ(tab.cover(), Cover::none);
    EXPECT_EQ(tab.empresaField()->text(), QStringLiteral("17"));
    const QList<std::pair<Setting, QString>> required = {
        {Setting::listaPrecio, QStringLiteral("Lista de precios requerida*")},
        {Setting::numeroPrecio, QStringLiteral("Numero de precios requerido*")},
        {Setting::cajaCobro, QStringLiteral("Caja de cobro requerida*")},
        {Setting::formaPago, QStringLiteral("Forma de pago requerida*")},
        {Setting::clienteVenta, QStringLiteral("Cliente de venta requerido*")},
    };
    tab.save();
    EXPECT_FALSE(tab.isSaving());
    for (const auto &[setting, text] : required)
        EXPECT_EQ(shownError(setting), text) << text.toStdString();
    EXPECT_FALSE(stored().contains(QStringLiteral("LISTA_PRECIO_ERP")));
    EXPECT_EQ(messages(), QList<UserMessage>{});

    // The lists as the user sees them, and a choice in each.
    EXPECT_EQ(tab.dropdown(Setting::listaPrecio)->dropdown()->items(),
              (QStringList{QStringLiteral("Lista General"), QStringLiteral("Lista Mayoreo")}));
    EXPECT_EQ(tab.dropdown(Setting::numeroPrecio)->dropdown()->items().value(9), QStringLiteral("Precio 10"));
    for (const auto &[setting, text] : required) {
        tab.dropdown(setting)->dropdown()->choose(setting == Setting::numeroPrecio ? 2 : 0);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(tab.dropdown(Setting::numeroPrecio)->dropdown()->headerText(), QStringLiteral("Precio 3"));
    tab.save(); // the local store may answer before save() returns
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tab.isSaving(); }, 20000));
    // The rows are read again: a new facade, whose lists load anew.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab.headerText() == ErpSettingsTab::kConfigured; }, 20000));
    settle();
    EXPECT_EQ(messages(), QList<UserMessage>{success(ErpSaleSettings::kSaved)});
    EXPECT_EQ(stored().value(QStringLiteral("LISTA_PRECIO_ERP")), ErpFixture::kListGeneral);
    EXPECT_EQ(stored().value(QStringLiteral("NUMERO_PRECIO_ERP")), QStringLiteral("3"));
    EXPECT_EQ(stored().value(QStringLiteral("SINC_VTA_EN_ORIGEN")), QStringLiteral("S"));
    EXPECT_EQ(tab.headerText(), ErpSettingsTab::kConfigured);
    EXPECT_EQ(tab.saveButton()->look().label, ErpSettingsTab::kUpdate);
    // The seeded choices show their list entries again.
    EXPECT_EQ(tab.dropdown(Setting::listaPrecio)->dropdown()->headerText(), QStringLiteral("Lista General"));
}

} // namespace
} // namespace corvane::test
