/*
 * Checks how ERP products, prices, taxes and reference lists become the program's own records. A
 * price comes from a matching price row when the configured price number selects one, and
 * otherwise from the product's price map, which has its own order of preference. Several cases
 * tell "none" from "empty", since the two are different answers in the converted records.
 */
#include "core/settings/utils.h"
#include "erp/api_velnor.h"
#include "erp/conversor.h"
#include "erp_test_fixture.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// The price map rule needs no settings and is tested outside this fixture, under another suite
// name: GoogleTest does not allow TEST and TEST_F to share one.
class ConversorTest : public ErpTest {};

// The entries are kept in the given order, which matters because the price rule can fall back on
// the first one.
Product productWithMap(std::vector<std::pair<QString, double>> entries) {
    Product p;
    p.uuid = QStringLiteral("p");
    p.prices = PriceMap{std::move(entries)};
    return p;
}

} // namespace

// The rule looks for the fifth dash-separated part of the list key, here 0000000000a1, first with
// an N in front and then plain. If neither is there, it takes the first entry, preferring that
// entry's N twin: with x, y and Nx the answer is Nx, 4.0. A key with fewer than five parts, or
// with an empty fifth one, goes straight to the first entry. An empty map gives 0.0.
TEST(ConversorPrices, PriceMapRule) {
    const QString list = QStringLiteral("7d3c2a10-4b5e-4f60-9a71-0000000000a1");
    struct Case {
        const char *name;
        std::vector<std::pair<QString, double>> map;
        std::optional<QString> key;
        double price;
    };
    const std::vector<Case> cases{
        {"N entry of the list", {{"x", 1.0}, {"0000000000a1", 2.0}, {"N0000000000a1", 3.0}}, list, 3.0},
        {"plain entry of the list", {{"x", 1.0}, {"0000000000a1", 2.0}}, list, 2.0},
        {"list absent: first entry's N twin", {{"x", 1.0}, {"y", 5.0}, {"Nx", 4.0}}, list, 4.0},
        {"first entry begins with N", {{"Nz", 7.0}, {"z", 6.0}}, list, 7.0},
        {"first entry without twin", {{"q", 8.0}, {"Nr", 9.0}}, std::nullopt, 8.0},
        {"short key skips the list", {{"a1", 1.5}, {"Nbb", 2.5}}, QStringLiteral("a-b-c-a1"), 1.5},
        {"empty fifth part", {{"k", 3.5}}, QStringLiteral("a-b-c-d-"), 3.5},
        {"empty map", {}, list, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Conversor::getPrecioProduct(productWithMap(c.map), c.key), c.price) << c.name;
    // A product with no map at all also gives 0.0, like one with an empty map.
    Product noMap;
    EXPECT_EQ(Conversor::getPrecioProduct(noMap, list), 0.0);
}

TEST_F(ConversorTest, PriceNumberSelectsTheRowsNetPrice) {
    Price row;
    row.productUuid = QStringLiteral("p");
    row.priceListUuid = QStringLiteral("L");
    row.netPrice1 = 10.0;
    // Net prices 2 to 10 are stored from index 0, so the index is the price number minus 2.
    row.netPrices2to10[1] = 30.0; // net price 3
    // 99.0 is found only in the map, so this result means that no row price was used.
    const Product product = productWithMap({{"k", 99.0}});
    struct Case {
        QString number;
        QString key;
        double price;
    };
    // The row holds net prices 1 and 3 only. Number 2 has no price in it, and an empty text, 11
    // and "x" select none, so these cases fall back to the map.
    for (const Case &c :
         {Case{QStringLiteral("3"), QStringLiteral("L"), 30.0}, Case{QStringLiteral("1"), QStringLiteral("L"), 10.0},
          Case{QStringLiteral("2"), QStringLiteral("L"), 99.0}, Case{QString(), QStringLiteral("L"), 99.0},
          Case{QStringLiteral("11"), QStringLiteral("L"), 99.0}, Case{QStringLiteral("x"), QStringLiteral("L"), 99.0},
          // Without a list key only a row without list qualifies.
          Case{QStringLiteral("3"), QString(), 99.0}}) {
        // The price number is read from the settings entries, so each case needs a client of its
        // own.
        APIVelnor api(settings({}, {}, c.number));
        EXPECT_EQ(api.conversor().getPrecio(product, {row}, c.key), c.price) << c.number.toStdString();
    }
}

TEST_F(ConversorTest, BaseArticleAndStockRows) {
    APIVelnor api(settings());
    Product p;
    p.uuid = QStringLiteral("u");
    p.type = 2;
    p.weight = 1.5;
    p.autoWeigh = true;
    // The product's own figure, 4.0, differs from the 6.0 in its stock details, so the check below
    // shows that the details are used.
    p.available = 4.0;
    p.stockInfo = StockInfo{};
    p.stockInfo->available = 6.0;
    const Articulo base = api.conversor().newArticulo(p, true);
    EXPECT_EQ(base.esPaquete, QStringLiteral("S"));
    // The weight of 1.5 set above is not carried over to this article.
    EXPECT_FALSE(base.peso);
    ASSERT_TRUE(base.existenciaPublicaciones);
    ASSERT_EQ(base.existenciaPublicaciones->size(), 1u);
    EXPECT_EQ((*base.existenciaPublicaciones)[0].existencia, 6.0);
    EXPECT_FALSE((*base.existenciaPublicaciones)[0].claveAlmacen);
    // Without the flag there is no stock list at all; with the flag but no stock details the list
    // exists and is empty.
    EXPECT_FALSE(api.conversor().newArticulo(p, false).existenciaPublicaciones);
    p.stockInfo.reset();
    EXPECT_TRUE(api.conversor().newArticulo(p, true).existenciaPublicaciones->empty());

    // A stock row: the existing rows' stock wins when it differs from the given one.
    const ExistenciaPublicacion differs = api.conversor().getExistenciaPublicacion(base, QStringLiteral("0"), 4.0);
    EXPECT_EQ(differs.existencia, 6.0);
    EXPECT_EQ(differs.claveAlmacen, QStringLiteral("0"));
    EXPECT_EQ(differs.claveAlmacenOrigen, QStringLiteral("0"));
    const ExistenciaPublicacion same = api.conversor().getExistenciaPublicacion(base, std::nullopt, 6.0);
    EXPECT_EQ(same.existencia, 6.0);
    // Without a warehouse key the first field is empty, while the origin still gets a value. A
    // given key goes into both.
    EXPECT_EQ(same.claveAlmacen, QString());
    EXPECT_EQ(same.claveAlmacenOrigen, QStringLiteral("17"));

    // No settings entries: no company and branch.
    APIVelnor empty(QList<Config>{});
    EXPECT_FALSE(empty.conversor().newArticulo(p).empresaApiId);
    EXPECT_FALSE(empty.conversor().newArticulo(p).sucursalId);
}

TEST_F(ConversorTest, TaxesAndComponentsEdgeCases) {
    auto api = client();
    Conversor &conversor = api->conversor();
    // The ERP gives the rate as a fraction and the article holds a percentage: 0.08 becomes 8.0.
    EXPECT_EQ(Conversor::getImpuestoArticulo(
                  Tax{0.08, QStringLiteral("003"), QStringLiteral("IEPS"), QStringLiteral("Tasa"), QStringLiteral("t")})
                  .porcentaje,
              8.0);

    Product pack;
    pack.uuid = QStringLiteral("pk");
    pack.type = 2;
    Product component;
    component.uuid = QStringLiteral("c");
    ComboMixer combo;
    combo.products.products = {component};
    Mixer other;
    // This rule names another product, so its quantity of 5 must not reach the component, which
    // gets 1.0 instead.
    other.productId = QStringLiteral("someone-else");
    other.quantity = 5;
    combo.mixers = {other};
    pack.mixers = combo;

    Price row;
    row.productUuid = QStringLiteral("pk");
    row.saleTaxes = QStringList{ErpFixture::kTaxIva};
    // Copied after the tax is set, so both rows name the same one. Taxes are not merged across
    // rows.
    Price twin = row;
    // Two rows naming the same tax: two identical entries.
    const std::optional<Articulo> a =
        run(conversor.convertProductToArticulo(pack, {row, twin}, ErpFixture::kListGeneral, std::nullopt, false, true));
    ASSERT_TRUE(a && a->impuestosArticulos);
    ASSERT_EQ(a->impuestosArticulos->size(), 2u);
    EXPECT_EQ((*a->impuestosArticulos)[0].clave, (*a->impuestosArticulos)[1].clave);
    ASSERT_EQ(a->articulosPaquete->size(), 1u);
    EXPECT_EQ((*a->articulosPaquete)[0].cantidadPaquete, 1.0); // no rule for it
    EXPECT_EQ((*a->articulosPaquete)[0].existencias, 0.0);

    // Rows without details: an empty tax list; no rows: none.
    const auto plain = run(conversor.convertProductToArticulo(component, {row}, QString(), std::nullopt, false, false));
    ASSERT_TRUE(plain->impuestosArticulos);
    EXPECT_TRUE(plain->impuestosArticulos->empty());
    // An article without price rows has no tax list, which differs from the empty list above.
    EXPECT_FALSE(run(conversor.convertProductToArticulo(component, {}, QString()))->impuestosArticulos);
    // No product gives no article, not an article with empty fields.
    EXPECT_FALSE(run(conversor.convertProductToArticulo(std::nullopt, {}, QString())));
}

TEST_F(ConversorTest, ReferenceListConversions) {
    APIVelnor api(settings());
    const Conversor &c = api.conversor();
    // Only the two options with code 28 survive. 99, the unpadded "1" and an empty code are
    // dropped without an error.
    const std::vector<FormaPago> formas = c.convertFormasPago({PaymentOptions{false, false, 1, 1, QStringLiteral("28")},
                                                               PaymentOptions{false, false, 2, 2, QStringLiteral("28")},
                                                               PaymentOptions{false, false, 3, 1, QStringLiteral("99")},
                                                               PaymentOptions{false, false, 4, 1, QStringLiteral("1")},
                                                               PaymentOptions{false, false, 5, 1, QString()}});
    ASSERT_EQ(formas.size(), 2u);
    EXPECT_EQ(dumpJson(formas[0].toJson()),
              R"({"ClaveSAT":"28","Clave":"DEBIT_CARD","Nombre":"Tarjeta de débito","Estatus":"A"})");
    EXPECT_EQ(formas[1].estatus, QStringLiteral("I"));

    // A tag with no fields set is still converted: its missing texts become empty ones and it gets
    // the branch from the settings.
    const std::vector<Etiqueta> tags = c.convertTags(std::vector<Tag>{Tag{}});
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].claveEtiqueta, QString());
    EXPECT_EQ(tags[0].nombre, QString());
    EXPECT_EQ(tags[0].padre, QString());
    EXPECT_EQ(tags[0].sucursalId, kSucursal);
    EXPECT_TRUE(c.convertTags(std::nullopt).empty());

    // Without settings entries the reference records carry company and branch 0, whereas
    // newArticulo leaves them without a value.
    APIVelnor empty(QList<Config>{});
    const ListaPrecio l =
        empty.conversor().convertPriceToPrecio(PriceList{QStringLiteral("u"), QStringLiteral("n"), true});
    EXPECT_EQ(l.empresaId, 0);
    EXPECT_EQ(l.sucursalId, 0);
    EXPECT_EQ(l.esPrincipal, true);
    EXPECT_EQ(empty.conversor().convertAgent({Agent{}}).front().empresaId, 0);
    // The table is checked by size and by the entry at index 2, so its order counts as well.
    EXPECT_EQ(c.formasPagoSat().size(), 6u);
    EXPECT_EQ(
        dumpJson(c.formasPagoSat()[2].toJson()),
        R"({"ClaveSAT":"03","ClaveVelnor":"ELECTRONIC_TRANSFER","Nombre":"Transferencia electrónica de fondos"})");
}
