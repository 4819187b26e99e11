#include "erp_state_fixture.h"

#include "state/configuracion_service.h"

#include <functional>

namespace corvane::test {
namespace {

using Setting = ErpSaleSettings::Setting;

QStringList items(const std::vector<Catalogo> &list) {
    QStringList out;
    for (const Catalogo &c : list)
        out.append(c.id.value_or(QString()) + QLatin1Char('|') + c.nombre.value_or(QString()));
    return out;
}

class ErpSaleSettingsTest : public ErpStateTest {
protected:
    ErpSaleSettings &sale() { return context().erpSaleSettings(); }
    void choose(Setting setting, const QString &id) { sale().setSelection(setting, Catalogo{id, QStringLiteral("x")}); }
    QStringList list(Setting setting, const std::shared_ptr<ApiVelnorService> &erpService) {
        return items(settled(sale().list(setting, erpService)));
    }
};

// Each pick list as the tab gets it: from the ERP with credentials; empty without them (and the
// ERP not asked); empty after a failure; the price numbers only when the price lists answer.
TEST_F(ErpSaleSettingsTest, PickListsFromTheErp) {
    storeAccount();
    const std::shared_ptr<ApiVelnorService> erpService = facade();
    ASSERT_NE(erpService, nullptr);
    QStringList numbers;
    for (int n = 1; n <= 10; ++n)
        numbers.append(QString::number(n) + QStringLiteral("|Precio ") + QString::number(n));

    EXPECT_EQ(list(Setting::listaPrecio, erpService),
              (QStringList{ErpFixture::kListGeneral + QStringLiteral("|General"),
                           ErpFixture::kListMayoreo + QStringLiteral("|Mayoreo")}));
    EXPECT_EQ(list(Setting::numeroPrecio, erpService), numbers);
    EXPECT_EQ(list(Setting::cajaCobro, erpService).value(0), QStringLiteral("cr-1|Caja 1"));
    EXPECT_FALSE(list(Setting::formaPago, erpService).isEmpty());
    EXPECT_EQ(list(Setting::clienteVenta, erpService).value(0),
              QStringLiteral("a9e00000-0000-4000-8000-000000000001|Agente 1"));

    // Cached per facade: asking again makes no request.
    const int calls = erp.graphCalls().size();
    EXPECT_EQ(list(Setting::listaPrecio, erpService).size(), 2);
    EXPECT_EQ(erp.graphCalls().size(), calls);

    // A price-list call that succeeds with no lists still gives the ten numbers; a failed one
    // gives no numbers and no lists. Each new facade is a new key.
    erp.fixture().priceLists = Json::array();
    std::shared_ptr<ApiVelnorService> other = facade();
    EXPECT_EQ(list(Setting::listaPrecio, other), QStringList{});
    EXPECT_EQ(list(Setting::numeroPrecio, other), numbers);
    erp.addFault(QStringLiteral("priceLists"), ErpFault::http(500));
    erp.addFault(QStringLiteral("cashRegisters"), ErpFault::graphql({QStringLiteral("sin permiso")}));
    other = facade();
    EXPECT_EQ(list(Setting::numeroPrecio, other), QStringList{});
    EXPECT_EQ(list(Setting::listaPrecio, other), QStringList{});
    EXPECT_EQ(list(Setting::cajaCobro, other), QStringList{});
    erp.clearFaults();

    // "EMAIL" without "PASSWORD": five empty lists and no ERP call.
    await(dao().deleteById(*await(dao().getByName(QStringLiteral("PASSWORD"), 3, 5))->id));
    other = facade();
    erp.clearCalls();
    for (Setting setting : ErpSaleSettings::kAll)
        EXPECT_EQ(list(setting, other), QStringList{}) << ErpSaleSettings::rowName(setting).toStdString();
    EXPECT_EQ(erp.graphCalls().size(), 0);
    EXPECT_EQ(messages(), QList<UserMessage>{});
}

// The seeding of the choices from the rows: exact names only, empty values give none.
TEST_F(ErpSaleSettingsTest, ChoicesSeededFromTheRows) {
    const auto row = [](const QString &nombre, const QString &valor) {
        return Configuracion{1, 3, 5, nombre, valor, std::nullopt};
    };
    choose(Setting::listaPrecio, QStringLiteral("antes"));
    choose(Setting::numeroPrecio, QStringLiteral("7"));
    // Rows as Firebird may hold them (the local store refuses an empty value).
    context().settings().configuraciones().set({row(QStringLiteral("LISTA_PRECIO_ERP"), QString()),
                                                row(QStringLiteral("numero_precio_erp"), QStringLiteral("3")),
                                                row(QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("cr-1")),
                                                row(QStringLiteral("PAYMENT_ID"), QStringLiteral("01")),
                                                row(QStringLiteral("AGENT_ID"), QStringLiteral("AG-2")),
                                                row(QStringLiteral("AGENT_ID"), QStringLiteral("AG-3"))});
    ASSERT_NE(context().erp().current(), nullptr);

    const QList<std::pair<Setting, std::optional<QString>>> expected = {
        {Setting::listaPrecio, std::nullopt},
        {Setting::numeroPrecio, std::nullopt},
        {Setting::cajaCobro, QStringLiteral("cr-1")},
        {Setting::formaPago, QStringLiteral("01")},
        {Setting::clienteVenta, QStringLiteral("AG-2")},
    };
    for (const auto &[setting, id] : expected) {
        SCOPED_TRACE(ErpSaleSettings::rowName(setting).toStdString());
        const std::optional<Catalogo> chosen = sale().selection(setting);
        ASSERT_EQ(chosen.has_value(), id.has_value());
        if (chosen) {
            EXPECT_EQ(chosen->id, id);
            EXPECT_EQ(chosen->nombre, QString());
        }
    }
}

// Saving the choices: what each case stores and exactly what the user is told.
TEST_F(ErpSaleSettingsTest, SaveStoresTheChoicesAndSaysSo) {
    const QMap<QString, QString> all = {{QStringLiteral("LISTA_PRECIO_ERP"), ErpFixture::kListGeneral},
                                        {QStringLiteral("NUMERO_PRECIO_ERP"), QStringLiteral("2")},
                                        {QStringLiteral("PAYMENT_ID"), QStringLiteral("01")},
                                        {QStringLiteral("AGENT_ID"), QStringLiteral("AG-1")},
                                        {QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("cr-1")},
                                        {QStringLiteral("SINC_VTA_CANCEL_EN_ORIGEN"), QStringLiteral("S")},
                                        {QStringLiteral("SINC_VTA_EN_ORIGEN"), QStringLiteral("S")}};
    const auto chooseAll = [this] {
        choose(Setting::listaPrecio, ErpFixture::kListGeneral);
        choose(Setting::numeroPrecio, QStringLiteral("2"));
        choose(Setting::formaPago, QStringLiteral("01"));
        choose(Setting::clienteVenta, QStringLiteral("AG-1"));
        choose(Setting::cajaCobro, QStringLiteral("cr-1"));
    };
    struct Case {
        const char *name;
        std::function<QList<Configuracion>()> arrange; // gives the facade's rows
        bool failed;
        QList<UserMessage> messages;
        QMap<QString, QString> rows;
    };
    const QList<Case> cases = {
        // The empty value is sent to the store, which refuses it: the first row stays stored.
        {"no price number chosen",
         [&] {
             chooseAll();
             sale().setSelection(Setting::numeroPrecio, std::nullopt);
             return QList<Configuracion>{};
         },
         true,
         {danger(QStringLiteral("*")), danger(ErpSaleSettings::kSaveFailed + QStringLiteral("NUMERO_PRECIO_ERP"))},
         {{QStringLiteral("LISTA_PRECIO_ERP"), ErpFixture::kListGeneral}}},
        {"every choice, over the stored rows",
         [&] {
             // Reading the rows seeds the choices from them; the user chooses afterwards.
             const QList<Configuracion> rows = facade()->rows();
             chooseAll();
             return rows;
         },
         false,
         {success(ErpSaleSettings::kSaved)},
         all},
        {"nothing changed: nothing written, still the success message",
         [&] {
             // Reading the rows seeds the choices from them; the user chooses afterwards.
             const QList<Configuracion> rows = facade()->rows();
             chooseAll();
             return rows;
         },
         false,
         {success(ErpSaleSettings::kSaved)},
         all},
        {"the third row fails: the first two stay, the last four untouched",
         [&] {
             QList<Configuracion> rows = facade()->rows();
             choose(Setting::listaPrecio, ErpFixture::kListMayoreo);
             choose(Setting::numeroPrecio, QStringLiteral("5"));
             choose(Setting::formaPago, QStringLiteral("28"));
             choose(Setting::clienteVenta, QStringLiteral("AG-3"));
             choose(Setting::cajaCobro, QStringLiteral("cr-2"));
             for (Configuracion &row : rows)
                 if (row.nombre == QStringLiteral("PAYMENT_ID"))
                     row.id = 999; // deleted meanwhile
             return rows;
         },
         true,
         {danger(ConfiguracionService::kNotSaved), danger(ErpSaleSettings::kSaveFailed + QStringLiteral("PAYMENT_ID"))},
         [&] {
             QMap<QString, QString> rows = all;
             rows[QStringLiteral("LISTA_PRECIO_ERP")] = ErpFixture::kListMayoreo;
             rows[QStringLiteral("NUMERO_PRECIO_ERP")] = QStringLiteral("5");
             return rows;
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Configuracion> rows = c.arrange();
        const std::vector<Configuracion> before = await(dao().getList(3, 5));
        m_sink->messages.clear();
        EXPECT_EQ(await(sale().save(rows)), c.failed);
        // "*": the store's own text, whatever it says.
        QList<UserMessage> shown = messages();
        for (int i = 0; i < shown.size() && i < c.messages.size(); ++i)
            if (c.messages[i].text == QStringLiteral("*"))
                shown[i].text = QStringLiteral("*");
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(stored(), c.rows);
        const std::vector<Configuracion> after = await(dao().getList(3, 5));
        ASSERT_EQ(after.size(), std::size_t(c.rows.size()));
        // Stored rows keep their ids (updated in place, never added twice).
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i].id, before[i].id);
    }
}

// A row of the same name of another company is not taken: a row of the signed-in company is
// added beside it.
TEST_F(ErpSaleSettingsTest, SaveIgnoresRowsOfAnotherCompany) {
    const Configuracion foreign{41, 8, 5, QStringLiteral("LISTA_PRECIO_ERP"), QStringLiteral("otra"), std::nullopt};
    for (Setting setting : ErpSaleSettings::kAll)
        choose(setting, QStringLiteral("1"));
    choose(Setting::listaPrecio, ErpFixture::kListGeneral);
    EXPECT_FALSE(await(sale().save({foreign})));
    EXPECT_EQ(stored().value(QStringLiteral("LISTA_PRECIO_ERP")), ErpFixture::kListGeneral);
    EXPECT_EQ(await(dao().getList(8, 5)).size(), 0u);
}

} // namespace
} // namespace corvane::test
