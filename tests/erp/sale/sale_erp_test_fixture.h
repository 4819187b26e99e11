/*
 * Gives sale tests an ERP on the loopback and a client whose settings carry a payment, a cash
 * register and an agent. SetUp extends the product fixture before the test body runs. The test
 * then asks saleClient for a client and reads through sales what reached the ERP.
 */
#pragma once

#include "erp/erp_test_fixture.h"
#include "support/await_task.h"
#include "support/erp_sale_double.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace corvane::test {

// The loopback ERP with its sale side and a client configured with the sale defaults.
class SaleErpTest : public ErpTest {
protected:
    static inline const QString kAgent = QStringLiteral("a9e00000-0000-4000-8000-000000000001");
    static inline const QString kShipping = QStringLiteral("c0a80001-0000-4000-8000-0000000000e1");

    void SetUp() override {
        ErpTest::SetUp();
        // A shipping article and a second unit, so that units and shipping show in the documents.
        erp.fixture().products.push_back(Json{{"uuid", kShipping.toStdString()},
                                              {"sku", "ENV-001"},
                                              {"description", "Envío a domicilio"},
                                              {"type", 1},
                                              {"salesUnitUuid", "un-caja"},
                                              {"prices", Json{{"0000000000a1", 99.0}}}});
        // The loop also passes over the shipping article just added, so the target is picked by
        // uuid and ENV-001 keeps un-caja.
        for (Json &p : erp.fixture().products)
            if (p.value("uuid", "") == ErpFixture::kMultiPrice.toStdString())
                p["salesUnitUuid"] = "un-kg";
    }

    QList<Config> saleSettings(const QString &token) const {
        QList<Config> list = settings(token, ErpFixture::kListGeneral, QStringLiteral("1"));
        list << entry(QStringLiteral("PAYMENT_ID"), QStringLiteral("01"))
             << entry(QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("cr-1"))
             << entry(QStringLiteral("AGENT_ID"), kAgent);
        return list;
    }

    // The ERP issues the token directly, without a login, so a later login count shows renewals
    // alone.
    std::shared_ptr<APIVelnor> saleClient() { return std::make_shared<APIVelnor>(saleSettings(erp.issueToken())); }

    ErpSaleDouble sales{erp};
};

} // namespace corvane::test
