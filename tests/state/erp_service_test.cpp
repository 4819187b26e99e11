#include "erp_state_fixture.h"

#include "core/cipher/open_encrypter.h"
#include "core/paths/app_paths.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace corvane::test {
namespace {

class ErpServiceTest : public ErpStateTest {
protected:
    // The value as it stands in the SQLite file, read past the store.
    QString rawValue(const QString &nombre) {
        const QString connection = QStringLiteral("erp_service_test_raw");
        QString out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(AppPaths::sqliteDir() + QStringLiteral("/corvaneErp.sqlite"));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT valor FROM configuraciones_table WHERE nombre = ?"));
            q.addBindValue(nombre);
            EXPECT_TRUE(q.exec());
            if (q.next())
                out = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(connection);
        return out;
    }
};

// The facade follows the rows: loading while they load, a new facade (with the new rows) for
// every reload, and a list asked of the new facade is asked of the ERP again.
TEST_F(ErpServiceTest, EveryReloadOfTheRowsGivesANewFacade) {
    storeAccount();
    ErpService &service = context().erp();
    EXPECT_EQ(service.current(), nullptr);
    service.start();
    const std::shared_ptr<ApiVelnorService> first = settled(service.facade());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->withCredentials());
    settled(context().erpSaleSettings().list(ErpSaleSettings::Setting::listaPrecio, first));
    const int priceListCalls = erp.callsTo(QStringLiteral("priceLists")).size();
    EXPECT_EQ(priceListCalls, 1);

    QList<AsyncValueBase::Status> seen;
    QObject::connect(&service.facade(), &AsyncValueBase::changed, &service,
                     [&] { seen.append(service.facade().status()); });
    store(QStringLiteral("LISTA_PRECIO_ERP"), ErpFixture::kListGeneral);
    await(service.reload());
    EXPECT_EQ(seen.first(), AsyncValueBase::Status::loading);
    EXPECT_EQ(seen.last(), AsyncValueBase::Status::ready);
    const std::shared_ptr<ApiVelnorService> second = service.current();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->rows().last().nombre, QStringLiteral("LISTA_PRECIO_ERP"));
    EXPECT_EQ(context().erpSaleSettings().selection(ErpSaleSettings::Setting::listaPrecio)->id,
              ErpFixture::kListGeneral);
    settled(context().erpSaleSettings().list(ErpSaleSettings::Setting::listaPrecio, second));
    EXPECT_EQ(erp.callsTo(QStringLiteral("priceLists")).size(), priceListCalls + 1);
    EXPECT_EQ(messages(), QList<UserMessage>{});
}

// A token renewed by the facade's client is stored enciphered in the "ACCESS_TOKEN" row; the
// "UPDATE_TOKEN" row is left as it was, the rows held for the screens are not read again, and
// neither the token nor the password is said anywhere.
TEST_F(ErpServiceTest, RenewedTokenIsSavedEncipheredAndNeverSaid) {
    storeAccount();
    erp.setTokenLifetime(std::chrono::seconds(5)); // within the renewal margin
    const QString oldToken = erp.issueToken();
    erp.setTokenLifetime(std::chrono::seconds(3600));
    store(QStringLiteral("ACCESS_TOKEN"), oldToken);
    store(QStringLiteral("UPDATE_TOKEN"), QStringLiteral("N"));
    const std::shared_ptr<ApiVelnorService> service = facade();
    ASSERT_NE(service, nullptr);
    const quint64 generation = context().settings().configuraciones().generation();

    EXPECT_FALSE(await(service->getListasPrecio()).error.has_value());
    const QString renewed = erp.lastIssuedToken();
    ASSERT_FALSE(renewed.isEmpty());
    ASSERT_NE(renewed, oldToken);

    EXPECT_EQ(stored().value(QStringLiteral("ACCESS_TOKEN")), renewed);
    EXPECT_EQ(stored().value(QStringLiteral("UPDATE_TOKEN")), QStringLiteral("N"));
    const QString raw = rawValue(QStringLiteral("ACCESS_TOKEN"));
    EXPECT_NE(raw, renewed);
    EXPECT_EQ(OpenEncrypter().decripter(raw), renewed);
    EXPECT_NE(rawValue(QStringLiteral("PASSWORD")), kErpPassword);
    EXPECT_EQ(await(dao().getList(3, 5)).size(), 5u); // updated in place
    EXPECT_EQ(context().settings().configuraciones().generation(), generation);
    EXPECT_EQ(context().erp().current(), service);

    for (const QString &line : everythingSaid()) {
        EXPECT_FALSE(line.contains(renewed)) << line.toStdString();
        EXPECT_FALSE(line.contains(oldToken)) << line.toStdString();
        EXPECT_FALSE(line.contains(kErpPassword)) << line.toStdString();
    }
}

} // namespace
} // namespace corvane::test
