#include "art_sync_fixture.h"

#include "sync/articles/art_sync_pass.h"

#include <sstream>
#include <tuple>

namespace corvane::test {
namespace {

const QString kPlain = ErpFixture::kPlain;

class ArtSyncFaultTest : public ArtSyncTest {
protected:
    void SetUp() override {
        ArtSyncTest::SetUp();
        if (IsSkipped())
            return;
        platformJoinsArticleParts();
    }
};

// How the ERP fails the detail look-up of one article that the platform and the local store
// already hold.
struct DetailFault {
    const char *name;
    QString target;
    ErpFault fault;
    bool deletes;
};

const QList<DetailFault> kDetailFaults = {
    {"GraphQLRefusal", QStringLiteral("products"), ErpFault::graphql({QStringLiteral("Producto no disponible")}), true},
    {"TimeOut", QStringLiteral("products"), ErpFault::neverAnswer(), false},
    {"Http500", QStringLiteral("products"), ErpFault::http(500), false},
    {"FailedSubQuery", QStringLiteral("tax"), ErpFault::graphql({QStringLiteral("Impuesto no disponible")}), false},
};

class ArtSyncDetailFaultTest : public ArtSyncFixture, public ::testing::WithParamInterface<std::tuple<StoreKind, int>> {
protected:
    StoreKind storeKind() const override { return std::get<0>(GetParam()); }
    void SetUp() override {
        ArtSyncFixture::SetUp();
        if (IsSkipped())
            return;
        platformJoinsArticleParts();
    }
};

// Only the ERP's GraphQL refusal of the product query itself deletes the article (on the
// platform, by its twin's id, and marked locally); a time-out, an HTTP 500 or a failed
// follow-up query is logged and deletes nothing.
TEST_P(ArtSyncDetailFaultTest, DeletesOnlyOnTheErpRefusalOfTheProductQuery) {
    const DetailFault &c = kDetailFaults[std::get<1>(GetParam())];
    syncNow();
    ASSERT_TRUE(platform.articulo(kPlain).has_value());
    const qint64 twinId = platform.articulo(kPlain)->value("id", qint64(0));

    TimeLimits::setScaleForTests(0.001); // the 300 s query limit becomes 0.3 s
    ErpFault fault = c.fault;
    erp.addFault(c.target, fault.times(1));
    platform.clearRequests();
    AppLogger::instance().clearHistory();
    syncNow();

    EXPECT_EQ(countLogged(QStringLiteral("ERROR AL OBTENER DETALLES DEL ARTÍCULO ") + kPlain +
                          QStringLiteral(" DE VELNOR: ")),
              2);
    const QList<RecordedRequest> deletes = platformRequests("DELETE", "/Articulos");
    EXPECT_EQ(deletes.size(), c.deletes ? 1 : 0);
    if (c.deletes) {
        EXPECT_EQ(deletes.front().query.queryItemValue(QStringLiteral("articulo_id")), QString::number(twinId));
        EXPECT_FALSE(platform.articulo(kPlain).has_value());
        EXPECT_FALSE(localArticulo(kPlain).has_value());
        EXPECT_TRUE(localArticulo(kPlain, true).has_value());
        // Its last price and stock are not pushed (that would bring it back to the platform).
        EXPECT_TRUE(platformRequests("PUT", "/Articulos/ActualizarPrecioExistenciaByClave").isEmpty());
    } else {
        EXPECT_TRUE(platform.articulo(kPlain).has_value());
        EXPECT_TRUE(localArticulo(kPlain).has_value());
        EXPECT_FALSE(localArticulo(kPlain, true).has_value());
    }
    EXPECT_TRUE(logged(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN 0S")));
}

INSTANTIATE_TEST_SUITE_P(Faults, ArtSyncDetailFaultTest,
                         ::testing::Combine(::testing::Values(StoreKind::sqlite, StoreKind::firebird),
                                            ::testing::Range(0, 4)),
                         [](const ::testing::TestParamInfo<std::tuple<StoreKind, int>> &info) {
                             std::ostringstream name;
                             name << std::get<0>(info.param) << '_' << kDetailFaults[std::get<1>(info.param)].name;
                             return name.str();
                         });

// A failed page of deleted products deletes nothing and ends that phase; the pass completes.
TEST_P(ArtSyncFaultTest, FailedDeletedPageDeletesNothing) {
    platform.putArticulo(Json{{"clave", ErpFixture::kDeleted1.toStdString()}, {"nombre", "Viejo"}});
    erp.addFault(QStringLiteral("deletedProductList"), ErpFault::http(500).times(1));
    syncNow();
    EXPECT_TRUE(platformRequests("DELETE", "/Articulos").isEmpty());
    EXPECT_TRUE(platform.articulo(ErpFixture::kDeleted1).has_value());
    EXPECT_EQ(countLogged(QStringLiteral("Error al obtener articulos: ")), 1);
    EXPECT_TRUE(logged(QStringLiteral("PROCESO DE ARTÍCULOS ELIMINADOS EN VELNOR FINALIZADO, 0 ARTÍCULOS ELIMINADOS")));
    EXPECT_TRUE(logged(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN 0S")));
}

// An ERP error on the first page ends the article phase after one entry; the pass goes on.
TEST_P(ArtSyncFaultTest, ErrorOnTheFirstPageEndsThePhase) {
    erp.addFault(QStringLiteral("productList"), ErpFault::http(500).times(1));
    syncNow();
    EXPECT_EQ(countLogged(QStringLiteral("Error al obtener articulos: ")), 1);
    EXPECT_EQ(erp.callsTo(QStringLiteral("productList")).size(), 1);
    EXPECT_TRUE(logged(QStringLiteral("SINCRONIZACIÓN DESKTOP DE PAQUETES FINALIZADA, 0 PAQUETES GUARDADOS")));
    EXPECT_TRUE(logged(QStringLiteral("TOTAL DE ARTÍCULOS EN VELNOR: 0")));
    EXPECT_TRUE(platformRequests("POST", "/Articulos").isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN 0S")));
}

// A page that keeps failing is tried a bounded number of times, 10 ms apart, then given up; the
// packages of the good pages are still synchronised.
TEST_P(ArtSyncFaultTest, APageThatKeepsFailingIsGivenUp) {
    erp.onField(QStringLiteral("productList"), [this](const GraphCall &call) -> Json {
        if (call.variables.value("offset", Json()) != Json("0") && call.variables.value("offset", Json()) != Json(0))
            throw GraphFieldError(QStringLiteral("Servicio no disponible"));
        return erp.fixture().products;
    });
    syncNow();
    EXPECT_EQ(countLogged(QStringLiteral("Error al obtener articulos: ")), ArtSyncPass::kMaxPageAttempts);
    EXPECT_TRUE(logged(QStringLiteral("SE ABANDONA LA PÁGINA 1 TRAS 5 INTENTOS FALLIDOS")));
    EXPECT_EQ(erp.callsTo(QStringLiteral("productList")).size(), 1 + ArtSyncPass::kMaxPageAttempts);
    EXPECT_TRUE(logged(QStringLiteral("SINCRONIZACIÓN DESKTOP DE PAQUETES FINALIZADA, 1 PAQUETES GUARDADOS")));
    EXPECT_TRUE(logged(QStringLiteral("TOTAL DE ARTÍCULOS EN VELNOR: 5")));
    EXPECT_TRUE(localArticulo(ErpFixture::kPackage).has_value());
}

// A tax assignment that the platform refuses fails the page; the page is handled again, the
// article is then found as a twin, stored locally and given its taxes.
TEST_P(ArtSyncFaultTest, RefusedTaxAssignmentRetriesThePage) {
    platform.fail("POST", QStringLiteral("/ImpuestosArticulos"), PlatformFault::status(500, Json{{"message", "falla"}}),
                  1);
    syncNow();
    EXPECT_EQ(countLogged(QStringLiteral("Error al obtener articulos: ")), 1);
    EXPECT_EQ(platformRequests("POST", "/Articulos").size(), 5); // created once
    EXPECT_TRUE(localArticulo(kPlain).has_value());
    const qint64 plainId = platform.articulo(kPlain)->value("id", qint64(0));
    int taxes = 0;
    for (const Json &tax : platform.impuestosArticulos())
        taxes += tax.value("articulo_Id", qint64(0)) == plainId ? 1 : 0;
    EXPECT_EQ(taxes, 2);
}

// A create that the platform refuses is logged under both keys and skipped; the others go on and
// a later pass creates it.
TEST_P(ArtSyncFaultTest, RefusedCreateIsSkipped) {
    platform.fail("POST", QStringLiteral("/Articulos"), PlatformFault::status(500, Json{{"message", "falla"}}), 1);
    syncNow();
    const QString entry = QStringLiteral("ERROR AL GUARDAR ARTÍCULO ") + kPlain + QStringLiteral(" EN CORVANE");
    EXPECT_EQ(messagesUnder(QStringLiteral("DESKTOP_SYNC_ARTICLE")).count(entry), 1);
    EXPECT_EQ(messagesUnder(kPlain).count(entry), 1);
    EXPECT_FALSE(localArticulo(kPlain).has_value());
    EXPECT_TRUE(localArticulo(ErpFixture::kMultiPrice).has_value());
    EXPECT_TRUE(logged(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN 0S")));
    syncNow();
    EXPECT_TRUE(localArticulo(kPlain).has_value());
    EXPECT_TRUE(platform.articulo(kPlain).has_value());
}

// A category that the platform refuses to create fails the pass: nothing of the step is stored
// locally and the pass is not reported as completed.
TEST_P(ArtSyncFaultTest, RefusedCategoryFailsThePass) {
    platform.fail("POST", QStringLiteral("/Categorias"), PlatformFault::status(500, Json{{"message", "falla"}}), 1);
    syncNow();
    EXPECT_EQ(countLogged(QStringLiteral("Error en sincronización: ")), 1);
    EXPECT_FALSE(logged(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN 0S")));
    EXPECT_TRUE(Preferences::lastSyncDate().isEmpty());
    EXPECT_TRUE(platformRequests("POST", "/Articulos").isEmpty());
    EXPECT_TRUE(erp.callsTo(QStringLiteral("tagList")).isEmpty());
    if (isFirebird()) {
        EXPECT_EQ(m_fbDb->count(QStringLiteral("SELECT COUNT(*) FROM CATEGORIAS")), 0);
    } else {
        EXPECT_EQ(await(m_sqlite->customSelect(QStringLiteral("SELECT id FROM categoria_table"))).size(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, ArtSyncFaultTest, ::testing::Values(StoreKind::sqlite, StoreKind::firebird),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
