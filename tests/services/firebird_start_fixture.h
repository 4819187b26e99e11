#pragma once

#include "service_test_support.h"

#include "support/firebird_test_db.h"

#include "core/cipher/open_encrypter.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "store/firebird/firebird_bd.h"
#include "store/firebird/firebird_worker.h"

#include <QVariantList>

#include <gtest/gtest.h>

#include <chrono>

namespace corvane::test {

// A signed-in session (company 7, branch 3) whose Firebird preferences point at the test
// server, the password stored enciphered as the settings screen stores it, over empty
// migrated tables. Every Firebird worker must be gone when a test ends.
class FirebirdStartTest : public ServiceTestBase {
protected:
    static constexpr qint64 kEmpresa = 7;
    static constexpr qint64 kSucursal = 3;

    void SetUp() override {
        ServiceTestBase::SetUp();
        ASSERT_TRUE(m_db.isReady()) << m_db.error().toStdString();
        ASSERT_TRUE(m_db.reset(FirebirdTestDb::Schema::migrated)) << m_db.error().toStdString();
        const FirebirdTestConfig &c = m_db.config();
        Preferences::setEmpresaId(kEmpresa);
        Preferences::setSucursalId(kSucursal);
        Preferences::setUsername(QStringLiteral("tienda@example.com"));
        Configuration::setHostFDB(c.host);
        Configuration::setPortFDB(QString::number(c.port));
        Configuration::setPathFDB(c.database);
        Configuration::setUsernameFDB(c.user);
        Configuration::setPasswordFDB(OpenEncrypter().encripter(c.password));
    }

    void TearDown() override {
        EXPECT_TRUE(FirebirdWorker::waitForAll(std::chrono::seconds(10))) << "a Firebird worker did not end";
        ServiceTestBase::TearDown();
    }

    // Short Firebird limits, so that a start against an unreachable server fails fast.
    static FirebirdTimeLimits shortLimits() {
        using namespace std::chrono_literals;
        return FirebirdTimeLimits{2000ms, 2000ms, 2000ms, 2000ms};
    }

    bool addSetting(const QString &nombre, const QString &valor, qint64 empresa = kEmpresa,
                    qint64 sucursal = kSucursal) {
        return m_db.exec(QStringLiteral("INSERT INTO CONFIGURACIONES (NOMBRE, VALOR, EMPRESA_API_ID, SUCURSAL_API_ID) "
                                        "VALUES (?, ?, ?, ?)"),
                         QVariantList{nombre, valor, empresa, sucursal});
    }

    QString password() const { return m_db.config().password; }

    FirebirdTestDb m_db;
};

} // namespace corvane::test
