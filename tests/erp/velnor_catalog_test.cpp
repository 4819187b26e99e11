/*
 * Runs APIVelnor's product, image and package calls against the fixture's ERP and checks both
 * directions: the GraphQL document and variables that went out, and the Articulo objects built
 * from the answer. A test makes a client from a price list and a price number, awaits a call with
 * run, or with attempt where the error itself is examined, and then reads the calls recorded by
 * erp. That record grows during a test, so checks that follow an earlier call take the last one or
 * clear the record first. Faults and changed fixture data must be in place before the call they
 * affect.
 */
#include "core/settings/utils.h"
#include "erp/api_velnor.h"
#include "erp_test_fixture.h"

#include <QElapsedTimer>

using namespace corvane;
using namespace corvane::test;

namespace {

class VelnorCatalog : public ErpTest {
protected:
    // Json holds std::string, so the fixture's QString keys are converted before they are compared
    // with variables.
    static std::string k(const QString &text) { return text.toStdString(); }
};

// The filter object of the product-list document: the text between "filter: {" and "}".
QString filterOf(const QString &document) {
    // 9 is the length of "filter: {", so start lands on the first character after the brace. The
    // document must contain that marker. The cut ends at the first "}", which works because the
    // filter is flat: a nested object would end it early.
    const qsizetype start = document.indexOf(QStringLiteral("filter: {")) + 9;
    return document.mid(start, document.indexOf(QLatin1Char('}'), start) - start);
}

} // namespace

// Table test: a case gives the price number setting, the paging and the filter, and states the
// declarations, filter text and variables that must result. A filter that is not set has to vanish
// from all three together, since GraphQL refuses a declared variable that is unused and a used one
// that is undeclared.
TEST_F(VelnorCatalog, ProductListDeclaresAndSendsExactlyItsFilters) {
    struct Case {
        const char *name;
        QString priceNumber;
        int items;
        int page;
        ArticulosFilter filter;
        QStringList declarations;
        QString filterText;
        Json variables;
    };
    const std::string list = k(ErpFixture::kListGeneral);
    // Sets every optional filter the last case expects. favorite = false and minimumStock = 0.0
    // are there on purpose: they must still be sent, so presence has to be decided by whether the
    // filter is set and not by whether its value is true or non-zero.
    ArticulosFilter all;
    all.stock = 3;
    all.categoria = ErpFixture::kCategory;
    all.departamento = ErpFixture::kDepartment;
    all.description = QStringLiteral("café");
    all.favorite = false;
    all.bulk = true;
    all.maximumStock = 0.000001;
    all.minimumStock = 0.0;
    all.stockStatus = 1;
    // A stockStatus of -1 counts as not set: the case using it expects neither the declaration nor
    // the variable.
    ArticulosFilter negativeStatus;
    negativeStatus.stockStatus = -1;
    // The offset is page × items, sent as text: page 2 of 100 gives "200", page 1 of 20 gives
    // "20". Items 0 falls back to 25, so page 3 gives "75". Without a price number setting the
    // variables still carry priceNumber 1, but it is neither declared nor used in the filter; the
    // empty warehouse is likewise only in the variables. stock is 1 unless the filter sets it. The
    // declarations and the filter text each have their own order, so a new filter needs its place
    // in both.
    const std::vector<Case> cases{
        {"solo existencia",
         {},
         25,
         0,
         {},
         {"$stock: Int!", "$priceList: String!", "$offset: String!", "$items: Int!"},
         "stock: $stock, priceListId: $priceList, offset: $offset, items: $items",
         Json{
             {"priceList", list}, {"priceNumber", 1}, {"warehouse", ""}, {"offset", "0"}, {"items", 25}, {"stock", 1}}},
        {"items 0 página 3",
         {},
         0,
         3,
         {},
         {"$stock: Int!", "$priceList: String!", "$offset: String!", "$items: Int!"},
         "stock: $stock, priceListId: $priceList, offset: $offset, items: $items",
         Json{{"priceList", list},
              {"priceNumber", 1},
              {"warehouse", ""},
              {"offset", "75"},
              {"items", 25},
              {"stock", 1}}},
        {"número de precio",
         QStringLiteral("3"),
         100,
         2,
         {},
         {"$stock: Int!", "$priceList: String!", "$priceNumber: Int!", "$offset: String!", "$items: Int!"},
         "stock: $stock, priceListId: $priceList, priceNumber: $priceNumber, offset: $offset, items: $items",
         Json{{"priceList", list},
              {"priceNumber", 3},
              {"warehouse", ""},
              {"offset", "200"},
              {"items", 100},
              {"stock", 1}}},
        {"estado -1 ausente",
         {},
         10,
         0,
         negativeStatus,
         {"$stock: Int!", "$priceList: String!", "$offset: String!", "$items: Int!"},
         "stock: $stock, priceListId: $priceList, offset: $offset, items: $items",
         Json{
             {"priceList", list}, {"priceNumber", 1}, {"warehouse", ""}, {"offset", "0"}, {"items", 10}, {"stock", 1}}},
        {"todos los filtros",
         QStringLiteral("2"),
         20,
         1,
         all,
         {"$stock: Int!", "$priceList: String!", "$priceNumber: Int!", "$category: [String!]", "$department: String!",
          "$maximumStock: BigDecimal!", "$minimumStock: BigDecimal!", "$stockStatus: Int!", "$bulk: Boolean!",
          "$favorite: Boolean!", "$description: String!", "$offset: String!", "$items: Int!"},
         "stock: $stock, categories: $category, stockStatus: $stockStatus, bulk: $bulk, favorite: $favorite, "
         "maximumStock: $maximumStock, minimumStock: $minimumStock, department: $department, "
         "priceListId: $priceList, priceNumber: $priceNumber, offset: $offset, items: $items, "
         "description: $description",
         Json{{"priceList", list},
              {"priceNumber", 2},
              {"warehouse", ""},
              {"offset", "20"},
              {"items", 20},
              {"stock", 3},
              {"stockStatus", 1},
              {"category", k(ErpFixture::kCategory)},
              {"department", k(ErpFixture::kDepartment)},
              {"maximumStock", 0.000001},
              {"minimumStock", 0.0},
              {"bulk", true},
              {"favorite", false},
              {"description", "café"}}},
    };
    for (const Case &c : cases) {
        auto api = client(ErpFixture::kListGeneral, c.priceNumber);
        // Leaves only this case's calls in the record, so that last() below cannot pick up the
        // query of the case before.
        erp.clearCalls();
        const auto outcome = attempt(api->getArticulos(c.items, c.page, c.filter));
        ASSERT_FALSE(outcome.error) << c.name << ": " << outcome.error->text().toStdString();
        const GraphCall call = erp.callsTo(QStringLiteral("productList")).last();
        EXPECT_EQ(call.declarations(), c.declarations) << c.name;
        EXPECT_EQ(filterOf(call.document), c.filterText) << c.name;
        // Compared as dumped text, so the order of the keys and the difference between "25" and 25
        // count as well as the values.
        EXPECT_EQ(dumpJson(call.variables), dumpJson(c.variables)) << c.name;
        // Declarations must open the document, joined by a comma and a space; declarations() alone
        // would not show what stands before them.
        EXPECT_TRUE(call.document.startsWith(QStringLiteral("query (") + c.declarations.join(QStringLiteral(", ")) +
                                             QStringLiteral(")")))
            << c.name;
        // The console line repeats the whole document, so a change to the query text changes the
        // log too.
        EXPECT_TRUE(consoleHas(QStringLiteral("GraphQL Artículos: ") + call.document)) << c.name;
        EXPECT_TRUE(consoleHas(QStringLiteral("now offset: ") + QString::fromStdString(c.variables["offset"])));
    }
    // The filters reached the ERP: only the fixture's plain product is bulk-less favourite-less café.
    auto api = client();
    // The search text is in upper case while the product is named "Café de olla 500 g": the match
    // has to ignore case, the accented letter included.
    ArticulosFilter cafe;
    cafe.description = QStringLiteral("CAFÉ");
    EXPECT_EQ(run(api->getArticulos(25, 0, cafe)).size(), 1u);
}

// Follows the product-list answer into Articulo: how a price is picked from the map, how stock and
// SKU become one-row lists, and which optional parts stay unset.
TEST_F(VelnorCatalog, ProductListArticlesFromThePriceMap) {
    auto api = client(); // list "General", no price number
    const std::vector<Articulo> articulos = run(api->getArticulos(25, 0));
    ASSERT_EQ(articulos.size(), 5u);
    const Articulo &plain = articulos[0];
    EXPECT_EQ(plain.clave, ErpFixture::kPlain);
    EXPECT_EQ(plain.sku, QStringLiteral("CAF-001"));
    EXPECT_EQ(plain.nombre, QStringLiteral("Café de olla 500 g"));
    EXPECT_EQ(plain.descripcion, QStringLiteral("Molido, tueste medio"));
    EXPECT_EQ(plain.claveCategoria, ErpFixture::kCategory);
    EXPECT_EQ(plain.clavesEtiqueta, QStringList({"tg-1", "tg-2"}));
    EXPECT_EQ(plain.empresaApiId, kEmpresa);
    EXPECT_EQ(plain.sucursalId, kSucursal);
    EXPECT_EQ(plain.peso, 0.5);
    EXPECT_EQ(plain.esPaquete, QStringLiteral("N"));
    EXPECT_EQ(plain.actStockAut, QStringLiteral("S"));
    EXPECT_EQ(plain.existencias, 12.0);
    // The "N" entry of the chosen list.
    EXPECT_EQ(plain.precioBase, 92.5);
    // The unit cost is filled from the same price entry as precioBase, so the two are equal here.
    EXPECT_EQ(plain.costoUnidad, 92.5);
    // Only the chosen list gives a row; prices of other lists in the map are not published.
    ASSERT_EQ(plain.preciosPublicacion->size(), 1u);
    EXPECT_EQ((*plain.preciosPublicacion)[0].claveListaPrecio, ErpFixture::kListGeneral);
    EXPECT_EQ((*plain.preciosPublicacion)[0].precio, 92.5);
    ASSERT_EQ(plain.existenciaPublicaciones->size(), 1u);
    const ExistenciaPublicacion &stock = (*plain.existenciaPublicaciones)[0];
    // QString() compares equal to an empty string, so this accepts a null or an empty key.
    EXPECT_EQ(stock.claveAlmacen, QString());
    EXPECT_EQ(stock.claveAlmacenOrigen, QStringLiteral("17")); // BRANCH_ID
    EXPECT_EQ(stock.existencia, 12.0);
    EXPECT_EQ(stock.claveArticulo, ErpFixture::kPlain);
    // The SKU appears twice in the article: as the sku field and as a key row named "SKU".
    ASSERT_EQ(plain.clavesArticulo->size(), 1u);
    EXPECT_EQ((*plain.clavesArticulo)[0].nombreClave, QStringLiteral("SKU"));
    EXPECT_EQ((*plain.clavesArticulo)[0].clave, QStringLiteral("CAF-001"));
    // Unset, not empty: this query asks for neither taxes nor components. The call by several keys
    // differs, giving an empty tax list.
    EXPECT_FALSE(plain.impuestosArticulos);
    EXPECT_FALSE(plain.articulosPaquete);

    const Articulo &multi = articulos[1];
    EXPECT_EQ(multi.precioBase, 116.0); // the General list's "N" entry, though listed last
    EXPECT_FALSE(multi.peso);           // weighed automatically
    EXPECT_EQ(multi.existencias, 7.0);  // "7" as text
    EXPECT_EQ(articulos[2].esPaquete, QStringLiteral("S"));
}

// With no price list in the settings, the client first asks the ERP for its predetermined list,
// pauses, and then sends the product query with the key it got. The second half makes that first
// query fail, which must not fail the product call.
TEST_F(VelnorCatalog, PredeterminedListFallbackPausesAndKeepsTheAnswersMapOrder) {
    Pauses::setScaleForTests(0.02); // the one-second pause becomes 20 ms
    auto api = client(QString());
    QElapsedTimer timer;
    timer.start();
    const std::vector<Articulo> articulos = run(api->getArticulos(25, 0));
    // One millisecond below the 20 ms pause, as elapsed() counts whole milliseconds.
    EXPECT_GE(timer.elapsed(), 19);
    const QList<GraphCall> calls = erp.graphCalls();
    // Exactly two calls, in this order: the product query can only be written once the list key is
    // known.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].rootFields(), QStringList{QStringLiteral("predeterminedPriceList")});
    EXPECT_EQ(calls[1].variables["priceList"], k(ErpFixture::kListGeneral));
    EXPECT_EQ(articulos[1].precioBase, 116.0);

    // The predetermined query fails too: no list, the arguments left out, the pause still made.
    erp.clearCalls();
    erp.addFault(QStringLiteral("predeterminedPriceList"), ErpFault::http(503));
    timer.restart();
    const std::vector<Articulo> withoutList = run(api->getArticulos(25, 0));
    EXPECT_GE(timer.elapsed(), 19);
    const GraphCall call = erp.callsTo(QStringLiteral("productList")).last();
    // The variable is still sent, as an empty text, while its declaration and argument are gone.
    EXPECT_EQ(call.variables["priceList"], "");
    EXPECT_EQ(call.declarations(), QStringList({"$stock: Int!", "$offset: String!", "$items: Int!"}));
    EXPECT_TRUE(consoleHas(QStringLiteral("[getPrecioIdPrincipal] Error inesperado en getPrecioIdPrincipal | ") +
                           QStringLiteral("Exception: El servidor GraphQL respondió con el código HTTP 503")));
    // Without a list key the first entry of the map, in the answer's own order, decides: the
    // wholesale list is listed first, and its "N" twin wins.
    EXPECT_EQ(withoutList[1].precioBase, 75.0);
    // The plain product costs the same with or without a list key, so only the multi-price article
    // above shows which entry was picked.
    EXPECT_EQ(withoutList[0].precioBase, 92.5);
    // With no list chosen, the price row is still made but carries an empty list key, even though
    // the price came from the wholesale entry.
    EXPECT_EQ((*withoutList[1].preciosPublicacion)[0].claveListaPrecio, QString());
}

// Deleted products page by the same rule as the product list, with items 0 read as 25, but here
// the offset is declared Int! and sent as a number: 3 × 25 gives 75, without quotes.
TEST_F(VelnorCatalog, DeletedProductsSendANumericOffset) {
    auto api = client();
    run(api->getDeleteArticulos(0, 3));
    GraphCall call = erp.callsTo(QStringLiteral("deletedProductList")).last();
    // The literal has offset before items, so the order in which the variables are added matters.
    EXPECT_EQ(dumpJson(call.variables), R"({"offset":75,"items":25})");
    EXPECT_EQ(call.declarations(), QStringList({"$offset: Int!", "$items: Int!"}));
    EXPECT_TRUE(call.document.contains(QStringLiteral("deletedProductList(offset: $offset, items: $items)")));

    const std::vector<Articulo> deleted = run(api->getDeleteArticulos(25, 0));
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[0].clave, ErpFixture::kDeleted1);
    EXPECT_EQ(deleted[0].precioBase, 10.0);
    // This query takes no price list, so the price row has an empty list key.
    EXPECT_EQ((*deleted[0].preciosPublicacion)[0].claveListaPrecio, QString());
    EXPECT_EQ((*deleted[0].existenciaPublicaciones)[0].claveAlmacenOrigen, QStringLiteral("17"));
    EXPECT_EQ(deleted[1].esPaquete, QStringLiteral("S"));
    EXPECT_EQ(deleted[1].precioBase, 0.0); // an empty price map
}

// One document asks for the product, its prices and its images together; the taxes follow in a
// separate query for each tax key. The client has price number 3, which selects the price within
// the list's row.
TEST_F(VelnorCatalog, OneArticleByKeyWithPricesImagesAndTaxes) {
    auto api = client(ErpFixture::kListGeneral, QStringLiteral("3"));
    const std::optional<Articulo> a = run(api->getArticuloByClave(ErpFixture::kPlain));
    ASSERT_TRUE(a);
    const GraphCall call = erp.callsTo(QStringLiteral("products")).last();
    EXPECT_EQ(call.rootFields(), QStringList({"products", "pricesForProducts", "listImages"}));
    EXPECT_EQ(call.declarations(),
              QStringList({"$uuids: [String]!", "$uuid: String!", "$priceList: UUID!", "$warehouse: String!"}));
    // The key goes out twice, as the array uuids and as the single uuid, because the root fields
    // take different argument types. The warehouse is "17", the branch setting.
    EXPECT_EQ(dumpJson(call.variables),
              QStringLiteral(R"({"uuids":["%1"],"uuid":"%1","priceList":"%2","warehouse":"17"})")
                  .arg(ErpFixture::kPlain, ErpFixture::kListGeneral)
                  .toStdString());
    // Price number 3 of the chosen list's row.
    EXPECT_EQ(a->precioBase, 88.0);
    EXPECT_EQ(a->costoUnidad, 88.0);
    ASSERT_EQ(a->preciosPublicacion->size(), 1u);
    EXPECT_EQ((*a->preciosPublicacion)[0].precio, 88.0);
    ASSERT_EQ(a->existenciaPublicaciones->size(), 1u);
    // Both warehouse keys are "0" here, while the product list gives an empty key and the branch
    // as origin. Code that matches stock rows by warehouse has to allow for both forms.
    EXPECT_EQ((*a->existenciaPublicaciones)[0].claveAlmacen, QStringLiteral("0"));
    EXPECT_EQ((*a->existenciaPublicaciones)[0].claveAlmacenOrigen, QStringLiteral("0"));
    EXPECT_EQ((*a->existenciaPublicaciones)[0].existencia, 12.0);
    ASSERT_TRUE(a->imagenes);
    ASSERT_EQ(a->imagenes->size(), 2u);
    EXPECT_EQ((*a->imagenes)[0].claveImagen, QStringLiteral("img-1"));
    EXPECT_EQ((*a->imagenes)[0].urlImagen, QStringLiteral("https://img.example.com/caf-001.png"));
    ASSERT_TRUE(a->impuestosArticulos);
    ASSERT_EQ(a->impuestosArticulos->size(), 2u);
    EXPECT_EQ((*a->impuestosArticulos)[0].clave, QStringLiteral("002"));
    EXPECT_EQ((*a->impuestosArticulos)[0].porcentaje, 16.0);
    EXPECT_EQ((*a->impuestosArticulos)[0].nombreImpuesto, QStringLiteral("IVA"));
    EXPECT_EQ((*a->impuestosArticulos)[0].tipoFactor, QStringLiteral("Tasa"));
    EXPECT_EQ((*a->impuestosArticulos)[1].porcentaje, 8.0);
    const QList<GraphCall> taxes = erp.callsTo(QStringLiteral("tax"));
    // The product has two taxes and so costs two queries; their order is that of the resulting tax
    // rows, IVA first.
    ASSERT_EQ(taxes.size(), 2);
    EXPECT_EQ(taxes[0].declarations(), QStringList{QStringLiteral("$uuid: UUID!")});
    EXPECT_EQ(taxes[0].variables["uuid"], k(ErpFixture::kTaxIva));

    // The ERP does not know the key: no article and no error.
    const auto unknown = attempt(api->getArticuloByClave(QStringLiteral("c0a80001-0000-4000-8000-0000000000ff")));
    EXPECT_FALSE(unknown.error);
    // There are two layers to check: the outer value says that the call finished, the inner
    // optional that an article was found. An unknown key gives a finished call with an empty
    // optional.
    ASSERT_TRUE(unknown.value);
    EXPECT_FALSE(*unknown.value);
}

// A package comes with its components as full articles, each with its own quantity, stock, price
// and taxes. The components show the fallbacks: stock comes from the stock block, and is 0 when
// there is none.
TEST_F(VelnorCatalog, PackageComponentsWithTheirQuantities) {
    auto api = client();
    const std::optional<Articulo> pack = run(api->getArticuloByClave(ErpFixture::kPackage));
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->esPaquete, QStringLiteral("S"));
    EXPECT_EQ(pack->precioBase, 199.0);
    ASSERT_TRUE(pack->articulosPaquete);
    ASSERT_EQ(pack->articulosPaquete->size(), 2u);
    const Articulo &taza = (*pack->articulosPaquete)[0];
    EXPECT_EQ(taza.clave, ErpFixture::kComponent1);
    EXPECT_EQ(taza.cantidadPaquete, 2.0);
    EXPECT_EQ(taza.existencias, 7.0); // its stock block, not its "available" of 30
    EXPECT_EQ(taza.precioBase, 45.0); // its own price map
    const Articulo &cuchara = (*pack->articulosPaquete)[1];
    EXPECT_EQ(cuchara.cantidadPaquete, 3.0);
    EXPECT_EQ(cuchara.existencias, 0.0); // no stock block, no "available"
    EXPECT_EQ(cuchara.precioBase, 12.0); // the list's plain entry
    // Components are built without images, so the field stays unset.
    EXPECT_FALSE(cuchara.imagenes);
    // The package's tax key, once for the package and once per component: (2 + 1) × 1.
    EXPECT_EQ(erp.callsTo(QStringLiteral("tax")).size(), 3);
    // The component's tax row comes from the tax key it shares with the package. Since three
    // queries are expected for that one key, answers are not reused between articles.
    ASSERT_EQ(taza.impuestosArticulos->size(), 1u);
    EXPECT_EQ(pack->impuestosArticulos->size(), 1u);
}

// Both halves end with the same error kind, graphqlErrors. Only subQuery() tells a caller whether
// the product query was refused or a tax query made after it failed.
TEST_F(VelnorCatalog, FailingTaxQueryIsASubQueryFailure) {
    // The plain product has two taxes, IVA and IEPS. Removing one from the ERP lets the product
    // query succeed and makes that tax query fail; the whole call then fails instead of returning
    // an article with one tax missing.
    erp.fixture().taxes.erase(k(ErpFixture::kTaxIeps));
    auto api = client();
    const auto outcome = attempt(api->getArticuloByClave(ErpFixture::kPlain));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), ErpErrorKind::graphqlErrors);
    EXPECT_TRUE(outcome.error->subQuery());
    EXPECT_TRUE(consoleHas(QStringLiteral("❌ Error obteniendo impuesto %1: Exception: No existe el impuesto %1")
                               .arg(ErpFixture::kTaxIeps)));
    // The product query itself refused: not a sub-query failure.
    erp.addFault(QStringLiteral("products"), ErpFault::graphql({QStringLiteral("Producto no encontrado")}));
    const auto refused = attempt(api->getArticuloByClave(ErpFixture::kPlain));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind(), ErpErrorKind::graphqlErrors);
    EXPECT_FALSE(refused.error->subQuery());
}

// The call for several keys is the light form: products and prices in one document, no images and
// no tax queries. Keys the ERP does not know are dropped, so three keys give two articles and
// results cannot be matched to keys by position.
TEST_F(VelnorCatalog, ArticlesByKeysWithoutDetails) {
    auto api = client();
    const std::vector<Articulo> articulos = run(api->getArticulosByClaves(
        {ErpFixture::kPlain, ErpFixture::kMultiPrice, QStringLiteral("c0a80001-0000-4000-8000-0000000000ff")}));
    ASSERT_EQ(articulos.size(), 2u);
    const GraphCall call = erp.callsTo(QStringLiteral("products")).last();
    EXPECT_EQ(call.rootFields(), QStringList({"products", "pricesForProducts"}));
    // The key array is declared [String!]! here but [String]! in the call for one article; the two
    // documents are separate and are checked separately.
    EXPECT_EQ(call.declarations(), QStringList({"$uuids: [String!]!", "$priceList: UUID!", "$warehouse: String!"}));
    EXPECT_TRUE(call.document.contains(QStringLiteral("pricesForProducts(uuids: $uuids, priceList: $priceList)")));
    EXPECT_TRUE(call.document.contains(
        QStringLiteral("products(uuids: $uuids, priceListId: $priceList, warehouse: $warehouse)")));
    EXPECT_EQ(erp.callsTo(QStringLiteral("tax")).size(), 0);
    // Price rows came, so the tax list is present but empty; no images were asked.
    ASSERT_TRUE(articulos[0].impuestosArticulos);
    EXPECT_TRUE(articulos[0].impuestosArticulos->empty());
    EXPECT_FALSE(articulos[0].imagenes);

    erp.clearCalls();
    // No keys means an empty answer without any request, which the empty call record proves.
    EXPECT_TRUE(run(api->getArticulosByClaves({})).empty());
    EXPECT_TRUE(erp.graphCalls().isEmpty());

    // Without a warehouse setting the argument and declaration are left out.
    QList<Config> entries = settings(erp.issueToken());
    // Blanking BRANCH_ID removes the warehouse, since the branch setting supplies it. The price
    // list stays declared.
    Utils::setValueByCfg(entries, QStringLiteral("BRANCH_ID"), QString());
    APIVelnor noBranch(entries);
    const ProductList answer = run(noBranch.getProductListByClaves({ErpFixture::kPlain}, QStringLiteral("0"), {}));
    EXPECT_EQ(answer.products->size(), 1u);
    EXPECT_EQ(erp.callsTo(QStringLiteral("products")).last().declarations(),
              QStringList({"$uuids: [String!]!", "$priceList: UUID!"}));
}

// Covers the smaller calls: images alone, the mixers of a package, and the warehouse list.
TEST_F(VelnorCatalog, ImagesPackageDetailsAndWarehouses) {
    auto api = client();
    const std::vector<Imagen> imagenes = run(api->getImagenes(ErpFixture::kPlain));
    ASSERT_EQ(imagenes.size(), 2u);
    EXPECT_EQ(erp.graphCalls().last().declarations(), QStringList{QStringLiteral("$uuid: String!")});

    const ProductMixerDetails details = run(api->getProductDetails(ErpFixture::kPackage));
    const GraphCall call = erp.graphCalls().last();
    EXPECT_EQ(dumpJson(call.variables), QStringLiteral(R"({"parentId":"%1"})").arg(ErpFixture::kPackage).toStdString());
    EXPECT_TRUE(call.document.contains(QStringLiteral("mixers(parents: [$parentId])")));
    // Both levels are optional, and the ASSERT stops the test before either is dereferenced empty.
    ASSERT_TRUE(details.mixerDetails && details.mixerDetails->products);
    EXPECT_EQ(details.mixerDetails->products->size(), 2u);
    ASSERT_TRUE(details.mixers);
    EXPECT_EQ((*details.mixers)[0].mixers->size(), 2u);

    erp.clearCalls();
    // The warehouse list is empty without asking the ERP; the cleared record shows that no query
    // went out.
    EXPECT_TRUE(run(api->getAlmacenes()).empty());
    EXPECT_TRUE(erp.graphCalls().isEmpty());

    erp.addFault(QStringLiteral("listImages"), ErpFault::http(500));
    EXPECT_TRUE(attempt(api->getImagenes(ErpFixture::kPlain)).error);
    // Only the start of the log line is matched, so the error text after the product key is left
    // open.
    EXPECT_FALSE(console.filter(QStringLiteral("❌ Error obteniendo imagenes de ") + ErpFixture::kPlain).isEmpty());
}
