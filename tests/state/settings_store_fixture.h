#pragma once

#include "state_fixture.h"

#include "core/cipher/open_encrypter.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/app_stores.h"
#include "state/settings_rows.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "support/firebird_test_db.h"

#include <QMap>

#include <memory>

namespace corvane::test {

// The active store of the settings rows: the local SQLite database, or the Firebird database
// shared with the external sync service.
enum class RowStore { sqlite, firebird };

inline std::string rowStoreName(const ::testing::TestParamInfo<RowStore> &info) {
    return info.param == RowStore::sqlite ? "Sqlite" : "Firebird";
}

// The state fixture signed in as company 3, branch 5, run once per store; the Firebird run is
// skipped without a test server.
class SettingsStoreTest : public StateTest, public ::testing::WithParamInterface<RowStore> {
protected:
    void SetUp() override {
        StateTest::SetUp();
        signIn();
        if (GetParam() == RowStore::firebird)
            useFirebird();
    }
    void TearDown() override {
        StateTest::TearDown();
        m_db.reset();
    }
    static void signIn() {
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
    }
    void useFirebird() {
        QString why;
        const std::optional<FirebirdTestConfig> config = firebirdTestConfig(&why);
        if (!config)
            GTEST_SKIP() << why.toStdString();
        m_db = std::make_unique<FirebirdTestDb>();
        ASSERT_TRUE(m_db->isReady()) << m_db->error().toStdString();
        ASSERT_TRUE(m_db->reset(FirebirdTestDb::Schema::migrated)) << m_db->error().toStdString();
        m_config = *config;
        applyFirebirdConfig();
    }
    void applyFirebirdConfig() {
        Configuration::setHostFDB(m_config.host);
        Configuration::setPortFDB(QString::number(m_config.port));
        Configuration::setPathFDB(m_config.database);
        Configuration::setUsernameFDB(m_config.user);
        Configuration::setPasswordFDB(OpenEncrypter().encripter(m_config.password));
        Configuration::setUseSyncService(true);
    }
    // A fresh context and preferences over an empty store, still signed in.
    void restartEmpty() {
        restart();
        signIn();
        if (GetParam() == RowStore::firebird) {
            ASSERT_TRUE(m_db->reset(FirebirdTestDb::Schema::migrated)) << m_db->error().toStdString();
            applyFirebirdConfig();
            return;
        }
        // The SQLite file outlives the context: empty its settings rows.
        ConfiguracionesDao &dao = context().stores().sqlite().configuracionesDao();
        for (const Configuracion &r : await(dao.getList()))
            await(dao.deleteById(r.id.value_or(0)));
    }

    SettingsRows &rows() { return context().settings(); }
    static Configuracion row(const QString &nombre, const QString &valor, qint64 sucursal = 5,
                             std::optional<QDateTime> fecha = std::nullopt) {
        return Configuracion{std::nullopt, 3, sucursal, nombre, valor, fecha};
    }
    // Stores rows in the active store and loads the rows of the signed-in branch.
    void seed(const QList<Configuracion> &list) {
        if (!list.isEmpty()) {
            ASSERT_TRUE(await(rows().saveMany(list)));
        }
        await(rows().refresh());
    }
    // name -> row of a branch of company 3, as the active store holds them.
    QMap<QString, Configuracion> stored(qint64 sucursal = 5) {
        QMap<QString, Configuracion> out;
        for (const Configuracion &r : await(rows().rowsOfBranch(sucursal)))
            out.insert(r.nombre, r);
        return out;
    }
    QMap<QString, QString> storedValues(qint64 sucursal = 5) {
        QMap<QString, QString> out;
        for (const Configuracion &r : stored(sucursal))
            out.insert(r.nombre, r.valor);
        return out;
    }

    std::unique_ptr<FirebirdTestDb> m_db;
    FirebirdTestConfig m_config;
};

} // namespace corvane::test
