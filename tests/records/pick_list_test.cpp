// Pick-list records and their conversion into selection items.
#include "records/almacen.h"
#include "records/catalog_utils.h"
#include "records/paginated_list.h"

#include "record_test_util.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::wire;

// The three records treat unset members differently. ClienteVM and FormaPago start with empty
// texts and zeros and write all of them, while Catalogo holds optional members and leaves out the
// ones without a value.
TEST(PickLists, WritersKeepOrDropNullsByRecord) {
    EXPECT_EQ(wire(ClienteVM{}.toJson()),
              R"({"empresa_Id":0,"sucursal_Id":0,"clave_Cliente":"","no_Cliente":"","nombre":"","alias":""})");
    EXPECT_EQ(wire(FormaPago{}.toJson()), R"({"ClaveSAT":"","Clave":"","Nombre":"","Estatus":""})");
    // FormaPago is filled by position, so the order of its members matters: the SAT key, its own
    // key, the name and the status.
    EXPECT_EQ(wire(FormaPago{"01", "EF", "Efectivo", "A"}.toJson()),
              R"({"ClaveSAT":"01","Clave":"EF","Nombre":"Efectivo","Estatus":"A"})");
    EXPECT_EQ(wire(Catalogo{.id = QStringLiteral("7")}.toJson()), R"({"ID":"7"})");
    EXPECT_EQ(wire(Catalogo{.id = QStringLiteral("7"), .nombre = QStringLiteral("Caja")}.toJson()),
              R"({"ID":"7","NOMBRE":"Caja"})");
}

// An absent text or flag is printed as the word null, while the two ids start at 0 and are printed
// as such.
TEST(PickLists, PriceListTextForm) {
    EXPECT_EQ(ListaPrecio({.clave = QStringLiteral("L1"), .nombre = QStringLiteral("General"), .esPrincipal = true})
                  .toString(),
              "ListaPrecio(clave: L1, nombre: General, empresaId: 0, sucursalId: 0, esPrincipal: true)");
    EXPECT_EQ(ListaPrecio{}.toString(),
              "ListaPrecio(clave: null, nombre: null, empresaId: 0, sucursalId: 0, esPrincipal: null)");
    // Placeholders inside a member stay as they are.
    EXPECT_EQ(ListaPrecio({.clave = QStringLiteral("%3"), .nombre = QStringLiteral("%1"), .empresaId = 5}).toString(),
              "ListaPrecio(clave: %3, nombre: %1, empresaId: 5, sucursalId: 0, esPrincipal: null)");
}

TEST(PickLists, ConversionsIntoSelectionItems) {
    // Reduces each item to its id and name, the two members the conversions fill, so that whole
    // lists can be compared with a single assertion.
    const auto pairs = [](const std::vector<Catalogo> &items) {
        std::vector<std::pair<std::optional<QString>, std::optional<QString>>> out;
        for (const Catalogo &c : items)
            out.emplace_back(c.id, c.nombre);
        return out;
    };
    using P = std::vector<std::pair<std::optional<QString>, std::optional<QString>>>;

    EXPECT_EQ(pairs(RecordUtils::convertCajaCobro({{"C1", "Caja 1"}, {"C2", "Caja 2"}})),
              (P{{"C1", "Caja 1"}, {"C2", "Caja 2"}}));
    // The id of the item is the customer number "12", not the key "K".
    EXPECT_EQ(pairs(RecordUtils::convertClienteVM({ClienteVM{.claveCliente = "K", .noCliente = "12", .nombre = "Ag"}})),
              (P{{"12", "Ag"}}));
    // The id is taken from the second member, "EF", and not from the SAT key "01".
    EXPECT_EQ(pairs(RecordUtils::convertFormaPago({FormaPago{"01", "EF", "Efectivo", "A"}})), (P{{"EF", "Efectivo"}}));
    // A record without values still produces an item, and its absent members stay absent instead
    // of turning into empty texts.
    EXPECT_EQ(pairs(RecordUtils::convertListaPrecio({ListaPrecio{.clave = "L1", .nombre = "General"}, ListaPrecio{}})),
              (P{{"L1", "General"}, {std::nullopt, std::nullopt}}));
    // For an empty Categoria the item holds empty texts, not absent ones, unlike the price list
    // above.
    EXPECT_EQ(pairs(RecordUtils::convertCategoria({Categoria{.claveCategoria = "C", .nombre = "Ropa"}, Categoria{}})),
              (P{{"C", "Ropa"}, {"", ""}}));

    // The general conversion takes an optional list and two functions that pick the id and the
    // name. An absent list gives no items, just like an empty one.
    const std::optional<std::vector<CajaCobro>> absent;
    EXPECT_TRUE(RecordUtils::convertToCatalog(
                    absent, [](const CajaCobro &c) { return c.id; }, [](const CajaCobro &c) { return c.nombre; })
                    .empty());
    EXPECT_TRUE(RecordUtils::convertCajaCobro({}).empty());
}

TEST(PickLists, NextPageKeepsThePageSize) {
    // Page 2 of 25 becomes page 3 of 25; the size must carry over, or the pages would no longer
    // join up.
    const PaginatedList next = PaginatedList(2, 25).nextPage();
    EXPECT_EQ(next.pagina, 3);
    EXPECT_EQ(next.tamanioPagina, 25);
    // Checked while compiling: Almacen has no data members, and adding one would stop the build
    // here.
    static_assert(std::is_empty_v<Almacen>);
}
