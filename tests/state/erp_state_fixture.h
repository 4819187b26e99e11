#pragma once

#include "state_fixture.h"

#include "core/preferences/preferences.h"
#include "erp/api_velnor_service.h"
#include "erp/velnor_console.h"
#include "erp/velnor_endpoints.h"
#include "state/app_stores.h"
#include "state/erp_sale_settings.h"
#include "state/erp_service.h"
#include "state/settings_rows.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "support/erp_double.h"

#include <QEventLoop>
#include <QMap>

namespace corvane::test {

inline const QString kErpEmail = QStringLiteral("erp@tienda.example.com");
inline const QString kErpPassword = QStringLiteral("Secreta-ERP-2");

// The state fixture with a loopback ERP that knows one account (branch 17), the signed-in
// company 3 and branch 5, and the ERP client's console kept.
class ErpStateTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        ASSERT_TRUE(erp.isListening());
        signIn();
        erp.setAccount(kErpEmail, kErpPassword, 17);
        VelnorEndpoints endpoints;
        endpoints.apiBase = erp.apiBase();
        endpoints.loginBase = erp.loginBase();
        VelnorEndpoints::setForTests(endpoints);
        VelnorConsole::setSinkForTests([this](const QString &line) { console.append(line); });
    }
    void TearDown() override {
        StateTest::TearDown();
        VelnorConsole::setSinkForTests({});
        VelnorEndpoints::setForTests(std::nullopt);
    }

    static void signIn() {
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
    }
    // A new context over the same files, still signed in.
    void restartSignedIn() {
        restart();
        signIn();
    }

    ConfiguracionesDao &dao() { return context().stores().sqlite().configuracionesDao(); }
    // Stores a row of the signed-in company and branch in SQLite.
    void store(const QString &nombre, const QString &valor) {
        await(dao().saveDataResponsive(Configuracion{std::nullopt, 3, 5, nombre, valor, std::nullopt}));
    }
    void storeAccount() {
        store(QStringLiteral("EMAIL"), kErpEmail);
        store(QStringLiteral("PASSWORD"), kErpPassword);
        store(QStringLiteral("BRANCH_ID"), QStringLiteral("17"));
    }
    // name -> value of the stored rows of company 3, branch 5.
    QMap<QString, QString> stored() {
        QMap<QString, QString> out;
        for (const Configuracion &row : await(dao().getList(3, 5)))
            out.insert(row.nombre, row.valor);
        return out;
    }
    // Reads the rows and gives the facade built from them.
    std::shared_ptr<ApiVelnorService> facade() {
        await(context().erp().reload());
        return context().erp().current();
    }

    // Runs the event loop until the holder is no longer loading; gives its value.
    template <typename T> T settled(AsyncValue<T> &holder) {
        while (holder.isLoading()) {
            QEventLoop loop;
            QObject::connect(&holder, &AsyncValueBase::changed, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return holder.value().value_or(T{});
    }
    // Every console line, log entry and user message of the test, for secrets that must not
    // appear.
    QStringList everythingSaid() const {
        QStringList out = console + printed + logMessages();
        for (const UserMessage &m : messages())
            out.append(m.text);
        return out;
    }

    ErpDouble erp;
    QStringList console;
};

} // namespace corvane::test
