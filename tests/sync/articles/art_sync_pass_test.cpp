#include "art_sync_fixture.h"

namespace corvane::test {
namespace {

const QString kPlain = ErpFixture::kPlain;
const QString kMulti = ErpFixture::kMultiPrice;
const QString kPackage = ErpFixture::kPackage;
const QString kComponent1 = ErpFixture::kComponent1;
const QString kComponent2 = ErpFixture::kComponent2;
const QString kDeleted1 = ErpFixture::kDeleted1;
const QString kDeleted2 = ErpFixture::kDeleted2;

// The JSON bodies of the requests to one path, by the value of one of their keys.
QHash<QString, Json> bodiesBy(const QList<RecordedRequest> &requests, const char *key) {
    QHash<QString, Json> out;
    for (const RecordedRequest &r : requests) {
        const Json body = r.json();
        out.insert(str(body.value(key, Json())), body);
    }
    return out;
}

class ArtSyncPassTest : public ArtSyncTest {
protected:
    void SetUp() override {
        ArtSyncTest::SetUp();
        if (IsSkipped())
            return;
        platformJoinsArticleParts();
        // The platform still shows an article that the ERP has withdrawn.
        m_deletedTwinId =
            platform.putArticulo(Json{{"clave", kDeleted1.toStdString()}, {"nombre", "Producto descontinuado"}})
                .value("id", qint64(0));
    }
    qint64 m_deletedTwinId = 0;
};

// The road of an article, three passes: the first brings the whole small catalogue to the
// platform and the local store, the second finds nothing to send, the third sends exactly the
// price and the stock that changed in the ERP.
TEST_P(ArtSyncPassTest, FullPassThenNothingThenOnlyTheChanges) {
    syncNow();

    const QStringList expected = {
        // Categories, then tags: looked up, missing, created.
        "GET /Categorias/GetByClave", "POST /Categorias", "GET /Categorias/GetByClave", "POST /Categorias",
        "GET /Categorias/Etiqueta", "POST /Categorias/Etiqueta", "GET /Categorias/Etiqueta",
        "POST /Categorias/Etiqueta",
        // Page 0 without its package: plain (with its two taxes), multi-price, two components.
        "GET /TiposImpuestos/GetList", "GET /Articulos", "POST /Articulos", "POST /ImpuestosArticulos",
        "POST /ImpuestosArticulos", "GET /Articulos", "POST /Articulos", "GET /Articulos", "POST /Articulos",
        "GET /Articulos", "POST /Articulos",
        // The package last, with its tax and its components.
        "GET /TiposImpuestos/GetList", "GET /Articulos", "POST /Articulos", "POST /ImpuestosArticulos",
        "GET /Articulos/ComponentesByPaquete", "POST /Articulos/ComponentesPaquete",
        // Deleted in the ERP: the known twin is deleted, the unknown one left alone.
        "GET /Articulos", "DELETE /Articulos", "GET /Articulos",
        // Every article whose price or stock is new.
        "PUT /Articulos/ActualizarPrecioExistenciaByClave", "PUT /Articulos/ActualizarPrecioExistenciaByClave",
        "PUT /Articulos/ActualizarPrecioExistenciaByClave", "PUT /Articulos/ActualizarPrecioExistenciaByClave",
        "PUT /Articulos/ActualizarPrecioExistenciaByClave"};
    EXPECT_EQ(platformCalls(), expected);

    // Bodies: categories and tags are created with the session's branch, articles with the
    // platform's category and tags, the taxes mapped to the platform's tax types.
    const QHash<QString, Json> categorias = bodiesBy(platformRequests("POST", "/Categorias"), "clave_Categoria");
    ASSERT_TRUE(categorias.contains(ErpFixture::kCategory));
    EXPECT_EQ(categorias[ErpFixture::kCategory].value("sucursal_Id", 0), kSucursal);
    EXPECT_EQ(str(categorias[ErpFixture::kCategory]["nombre"]), QStringLiteral("Bebidas"));
    EXPECT_FALSE(categorias[ErpFixture::kCategory].contains("id"));

    const QHash<QString, Json> created = bodiesBy(platformRequests("POST", "/Articulos"), "Clave");
    EXPECT_EQ(created.size(), 5);
    const Json plain = created.value(kPlain);
    EXPECT_FALSE(plain.contains("Id"));
    EXPECT_EQ(str(plain["Nombre"]), QStringLiteral("Café de olla 500 g"));
    ASSERT_EQ(plain["categorias"].size(), 1u);
    EXPECT_EQ(str(plain["categorias"][0]["clave_Categoria"]), ErpFixture::kCategory);
    EXPECT_EQ(plain["categorias"][0]["id"], platform.categoria(ErpFixture::kCategory)->value("id", Json()));
    ASSERT_EQ(plain["etiquetas"].size(), 2u);
    EXPECT_EQ(str(plain["etiquetas"][0]["clave_Etiqueta"]), QStringLiteral("tg-1"));
    EXPECT_EQ(str(plain["etiquetas"][1]["clave_Etiqueta"]), QStringLiteral("tg-2"));
    ASSERT_EQ(plain["impuestos_Articulos"].size(), 2u);
    EXPECT_EQ(plain["impuestos_Articulos"][0].value("tipo_Impuestos_Id", 0), 1);
    EXPECT_EQ(plain["impuestos_Articulos"][1].value("tipo_Impuestos_Id", 0), 2);
    EXPECT_EQ(plain["imagenes"].size(), 2u);

    const qint64 plainId = platform.articulo(kPlain)->value("id", qint64(0));
    for (const RecordedRequest &r : platformRequests("POST", "/ImpuestosArticulos")) {
        const Json tax = r.json();
        const QString owner = tax.value("articulo_Id", qint64(0)) == plainId ? kPlain : kPackage;
        EXPECT_EQ(tax.value("articulo_Id", qint64(0)), platform.articulo(owner)->value("id", qint64(-1)));
        EXPECT_FALSE(tax.contains("id"));
    }

    // The package's components, with their quantities, and its stock estimated from them.
    const QList<RecordedRequest> components = platformRequests("POST", "/Articulos/ComponentesPaquete");
    ASSERT_EQ(components.size(), 1);
    const Json list = components.front().json();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(str(list[0]["clave"]), kComponent1);
    EXPECT_EQ(list[0]["existencias"], Json(2.0));
    EXPECT_EQ(str(list[1]["clave"]), kComponent2);
    EXPECT_EQ(list[1]["existencias"], Json(3.0));

    // The withdrawn twin is gone, by its platform id.
    const QList<RecordedRequest> deletes = platformRequests("DELETE", "/Articulos");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes.front().query.queryItemValue(QStringLiteral("articulo_id")), QString::number(m_deletedTwinId));
    EXPECT_FALSE(platform.articulo(kDeleted1).has_value());
    EXPECT_TRUE(
        logged(QStringLiteral("ARTÍCULO ") + kDeleted1 + QStringLiteral(" ELIMINADO CORRECTAMENTE DE CORVANE")));

    // Pushes: the new stock and price of each article, the price of the chosen list only.
    const QHash<QString, Json> pushes =
        bodiesBy(platformRequests("PUT", "/Articulos/ActualizarPrecioExistenciaByClave"), "Clave");
    ASSERT_EQ(pushes.size(), 5);
    const Json push = pushes.value(kPlain);
    EXPECT_EQ(push.value("Empresa_Id", 0), kEmpresa);
    EXPECT_EQ(push.value("Sucursal_Id", 0), kSucursal);
    EXPECT_EQ(push["Diferencia_Existencia"], Json(true));
    EXPECT_EQ(push["Diferencia_Precio"], Json(true));
    EXPECT_EQ(push["Existencias"], Json(12.0));
    EXPECT_EQ(push["Precio"], Json(92.5));
    ASSERT_EQ(push["PreciosPublicacion"].size(), 1u);
    EXPECT_EQ(push["PreciosPublicacion"][0], (Json{{"clave_Articulo", kPlain.toStdString()}, {"precio", 92.5}}));
    EXPECT_EQ(pushes.value(kComponent2)["Diferencia_Existencia"], Json(false));

    // The platform now holds the catalogue, and the local store the same, plus the mark.
    for (const QString &clave : {kPlain, kMulti, kPackage, kComponent1, kComponent2})
        EXPECT_TRUE(platform.articulo(clave).has_value()) << clave.toStdString();
    for (const QString &clave : {kPlain, kMulti, kPackage, kComponent1, kComponent2})
        EXPECT_TRUE(localArticulo(clave).has_value()) << clave.toStdString();
    EXPECT_TRUE(localArticulo(kDeleted1, true).has_value()); // a row marked deleted
    EXPECT_FALSE(localArticulo(kDeleted1).has_value());
    EXPECT_FALSE(localArticulo(kDeleted2, true).has_value());
    const std::vector<ExistenciaPublicacion> stock = localStock(kPlain);
    ASSERT_EQ(stock.size(), 1u);
    EXPECT_EQ(stock.front().existencia, 12.0);
    const std::vector<ExistenciaPublicacion> packageStock = localStock(kPackage);
    ASSERT_EQ(packageStock.size(), 1u);
    EXPECT_EQ(packageStock.front().existencia, 0.0); // the second component has no stock
    EXPECT_EQ(setting(QStringLiteral("PUNTERO_ARTICULO_SYNC")), QStringLiteral("1"));
    EXPECT_TRUE(DesktopArtSyncService::getLastSyncDate().has_value());

    // Second pass, nothing changed in the ERP: look-ups only.
    platform.clearRequests();
    syncNow();
    for (const QString &call : platformCalls()) {
        EXPECT_TRUE(call.startsWith(QLatin1String("GET "))) << call.toStdString();
    }
    EXPECT_EQ(platform.pushes().size(), 5);

    // Third pass: one new price and one new stock in the ERP; exactly those go out.
    Json &products = erp.fixture().products;
    for (Json &p : products) {
        if (str(p["uuid"]) == kPlain)
            for (auto &[key, value] : p["prices"].items())
                value = value.get<double>() + 10.0;
        if (str(p["uuid"]) == kMulti)
            p["available"] = "9";
    }
    for (Json &row : erp.fixture().prices)
        if (str(row["productUuid"]) == kPlain)
            row["netPrice1"] = row["netPrice1"].get<double>() + 10.0;
    platform.clearRequests();
    syncNow();
    const QList<RecordedRequest> third = platformRequests("PUT", "/Articulos/ActualizarPrecioExistenciaByClave");
    ASSERT_EQ(third.size(), 2);
    const QHash<QString, Json> changed = bodiesBy(third, "Clave");
    ASSERT_TRUE(changed.contains(kPlain) && changed.contains(kMulti));
    EXPECT_EQ(changed[kPlain]["Diferencia_Precio"], Json(true));
    EXPECT_EQ(changed[kPlain]["Diferencia_Existencia"], Json(false));
    EXPECT_EQ(changed[kPlain]["Precio"], Json(102.5));
    EXPECT_EQ(changed[kMulti]["Diferencia_Existencia"], Json(true));
    EXPECT_EQ(changed[kMulti]["Diferencia_Precio"], Json(false));
    EXPECT_EQ(changed[kMulti]["Existencias"], Json(9.0));
    for (const QString &call : platformCalls()) {
        EXPECT_TRUE(call.startsWith(QLatin1String("GET ")) ||
                    call.startsWith(QLatin1String("PUT /Articulos/Actualizar")))
            << call.toStdString();
    }
}

// Partial mode: the article phase reads the local articles chosen for partial sync (none at
// first: only the empty package list), the deleted products are read as in full mode, and only
// the chosen articles reach the platform again.
TEST_P(ArtSyncPassTest, PartialModeHandlesOnlyTheChosenArticles) {
    syncNow();
    Configuration::setSyncParcial(true);
    AppLogger::instance().clearHistory();
    erp.clearCalls();
    syncNow();
    EXPECT_TRUE(logged(QStringLiteral("No hay más artículos para sincronizar.")));
    EXPECT_TRUE(logged(QStringLiteral("TOTAL DE ARTÍCULOS EN VELNOR: 0")));
    EXPECT_TRUE(erp.callsTo(QStringLiteral("productList")).isEmpty());
    EXPECT_TRUE(erp.callsTo(QStringLiteral("products")).isEmpty());
    EXPECT_EQ(erp.callsTo(QStringLiteral("deletedProductList")).size(), 2);

    if (isFirebird()) {
        ASSERT_TRUE(m_fbDb->exec(QStringLiteral("UPDATE ARTICULOS SET SYNC_PARCIAL = 'S' WHERE CLAVE = ?"), {kMulti}));
    } else {
        await(m_sqlite->customStatement(QStringLiteral("UPDATE articulos_table SET sync_parcial = 'S' WHERE clave = ?"),
                                        {kMulti}));
    }
    for (Json &p : erp.fixture().products)
        if (str(p["uuid"]) == kMulti || str(p["uuid"]) == kPlain)
            p["available"] = 21.0;
    erp.clearCalls();
    platform.clearRequests();
    syncNow();
    const QList<GraphCall> details = erp.callsTo(QStringLiteral("products"));
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details.front().variables["uuids"], Json::array({kMulti.toStdString()}));
    const QList<RecordedRequest> pushes = platformRequests("PUT", "/Articulos/ActualizarPrecioExistenciaByClave");
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(str(pushes.front().json()["Clave"]), kMulti);
    EXPECT_TRUE(logged(QStringLiteral("TOTAL DE ARTÍCULOS EN VELNOR: 1")));
}

INSTANTIATE_TEST_SUITE_P(Stores, ArtSyncPassTest, ::testing::Values(StoreKind::sqlite, StoreKind::firebird),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
