#pragma once

#include "state/state_fixture.h"
#include "sync/loopback_session.h"

#include "support/erp_double.h"
#include "support/erp_double_fixture.h"
#include "support/firebird_test_db.h"
#include "support/platform_double.h"

#include "core/async/pauses.h"
#include "core/preferences/configuration.h"
#include "core/settings/config.h"
#include "erp/api_velnor_service.h"
#include "erp/velnor_endpoints.h"
#include "state/app_stores.h"
#include "state/local_articles.h"
#include "state/settings_rows.h"
#include "state/ui_state.h"
#include "store/firebird/firebird_bd.h"
#include "store/firebird/firebird_worker.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/articulo_dao.h"

#include <memory>
#include <ostream>

namespace corvane::test {

enum class StoreKind { sqlite, firebird };

inline std::ostream &operator<<(std::ostream &os, StoreKind kind) {
    return os << (kind == StoreKind::sqlite ? "sqlite" : "firebird");
}

inline constexpr qint64 kEmpresa = 3;
inline constexpr qint64 kSucursal = 5;

// A signed-in session against the loopback platform and ERP, an application context whose
// operating mode uses the store of the test's kind (SQLite in a temporary folder, or the
// Firebird test database, connected) and an ERP facade with credentials.
class ArticleStateTest : public StateTest {
protected:
    virtual StoreKind storeKind() const = 0;

    void SetUp() override {
        StateTest::SetUp();
        ASSERT_TRUE(platform.isListening());
        ASSERT_TRUE(erp.isListening());
        signInLoopback(platform, erp, m_dir.path(),
                       {QStringLiteral("tienda@corvane.example.com"), QStringLiteral("Plataforma-1"),
                        QStringLiteral("erp@tienda.example.com"), QStringLiteral("Erp-2"), kEmpresa, kSucursal});
        Configuration::setUseSyncService(isFirebird());
        if (isFirebird()) {
            m_fbDb = std::make_unique<FirebirdTestDb>();
            if (!m_fbDb->isReady())
                GTEST_SKIP() << "Firebird test server unavailable: " << m_fbDb->error().toStdString();
            ASSERT_TRUE(m_fbDb->reset(FirebirdTestDb::Schema::migrated)) << m_fbDb->error().toStdString();
            const FirebirdTestConfig &c = m_fbDb->config();
            ASSERT_TRUE(await(stores().firebird().connectAndVerify(c.database, c.host, c.password, c.port, c.user)));
        } else {
            ASSERT_TRUE(await(stores().migrate()));
        }
        ASSERT_EQ(context().ui().useSyncService(), isFirebird());
        const QList<Configuracion> rows{
            {1, kEmpresa, kSucursal, QStringLiteral("EMAIL"), QStringLiteral("erp@tienda.example.com"), {}},
            {2, kEmpresa, kSucursal, QStringLiteral("PASSWORD"), QStringLiteral("Erp-2"), {}},
            {3, kEmpresa, kSucursal, QStringLiteral("BRANCH_ID"), QStringLiteral("17"), {}},
            {4, kEmpresa, kSucursal, QStringLiteral("LISTA_PRECIO_ERP"), ErpFixture::kListGeneral, {}}};
        context().settings().configuraciones().set(rows);
        service = serviceOfRows(rows);
        AppLogger::instance().clearHistory();
    }

    void TearDown() override {
        service.reset();
        closeContext();
        if (m_fbDb) {
            EXPECT_TRUE(FirebirdWorker::waitForAll(std::chrono::seconds(10)));
        }
        m_fbDb.reset();
        VelnorEndpoints::setForTests(std::nullopt);
        StateTest::TearDown();
    }

    // An ERP facade over the given settings rows (their company and branch as given).
    static std::shared_ptr<ApiVelnorService> serviceOfRows(const QList<Configuracion> &rows) {
        QList<Config> configs;
        for (const Configuracion &r : rows)
            configs.append(Config{r.id, r.empresaApiId, r.nombre, r.valor, r.sucursalApiId});
        return std::make_shared<ApiVelnorService>(configs, rows);
    }

    bool isFirebird() const { return storeKind() == StoreKind::firebird; }
    AppStores &stores() { return context().stores(); }

    // Stores one local article row as given (company, branch, flags), with no stock or price.
    void putLocal(const QString &clave, const QString &nombre, QString syncParcial, bool eliminado = false,
                  qint64 empresa = kEmpresa, qint64 sucursal = kSucursal) {
        Articulo a;
        a.clave = clave;
        a.nombre = nombre;
        a.sku = QStringLiteral("SKU-") + nombre;
        a.claveCategoria = QString();
        a.empresaApiId = empresa;
        a.sucursalApiId = sucursal;
        a.syncParcial = std::move(syncParcial);
        a.eliminado = eliminado;
        if (isFirebird())
            ASSERT_TRUE(await(stores().firebird().insertArticulo(a)));
        else
            ASSERT_TRUE(await(stores().sqlite().articuloDao().save(a)).has_value());
    }
    // The session's row of the key (live or deleted), straight from the store.
    std::optional<Articulo> localRow(const QString &clave, bool eliminado = false) {
        if (isFirebird())
            return await(stores().firebird().getArticuloByClave(clave, kSucursal, kEmpresa, eliminado)).value;
        return await(stores().sqlite().articuloDao().getByClave(clave, kSucursal, kEmpresa, eliminado));
    }

    // Whether the session's live row of the key is chosen for partial sync, as the store's own
    // partial list says (the Firebird reader does not carry the flag).
    bool chosenForPartial(const QString &clave) {
        LocalArticles local(stores(), isFirebird());
        for (const Articulo &a : await(local.partialPage(1000, 1, QString())))
            if (a.clave == clave)
                return true;
        return false;
    }

    PlatformDouble platform;
    ErpDouble erp;
    std::shared_ptr<ApiVelnorService> service;
    std::unique_ptr<FirebirdTestDb> m_fbDb;
};

// One instance of a test per store.
class ArticleStateOnBothStores : public ArticleStateTest, public ::testing::WithParamInterface<StoreKind> {
protected:
    StoreKind storeKind() const override { return GetParam(); }
};

inline std::string storeName(const ::testing::TestParamInfo<StoreKind> &info) {
    return info.param == StoreKind::sqlite ? "sqlite" : "firebird";
}

} // namespace corvane::test
