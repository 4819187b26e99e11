/*
 * Builds the standard catalogue and reference data that the loopback ERP answers with. standard()
 * derives the price map keys from the list UUIDs, assembles the products, nests the two components
 * inside the package, and then fills price rows, taxes, images and the reference lists. The parts
 * refer to each other by key: price rows name products, lists and taxes, tags name their category,
 * and package mixers name their components. Several entries deliberately differ in shape, with
 * numbers sent as text or fields left out, so readers meet more than one form of the same object.
 * Changing a key or a price therefore means checking the other parts that repeat it.
 */
#include "support/erp_double_fixture.h"

namespace corvane::test {

namespace {

std::string s(const QString &text) {
    return text.toStdString();
}

// The last group of a list key: the key of its entry in a price map.
std::string mapKey(const QString &listKey) {
    // Sections count from 0, so section 4 of "7d3c2a10-4b5e-4f60-9a71-0000000000a1" is
    // "0000000000a1". A key with fewer than five groups would give an empty string.
    return listKey.section(QLatin1Char('-'), 4).toStdString();
}

// The uuid comes from the available quantity cut to a whole number: 11.0 gives "st-11". Two calls
// with the same whole quantity share a uuid; the standard products use 11, 7 and 3, which keeps
// them distinct.
Json stockInfo(double available, double stock) {
    return Json{{"available", available},
                {"maxStock", 100.0},
                {"minStock", 1.0},
                {"stock", stock},
                {"lot", false},
                {"series", false},
                {"created", "2025-01-10T08:00:00.000Z"},
                {"uuid", "st-" + std::to_string(int(available))},
                {"warehouseId", s(ErpFixture::kBranch)},
                {"status", 1},
                {"localization1", "A1"},
                {"localization2", ""},
                {"localization3", ""}};
}

} // namespace

// Numbering starts at 1, and a count of zero or less gives an empty array. The number is padded to
// the 12 digits of a UUID's last group, so agent 3 ends in "000000000003".
Json ErpFixture::makeAgents(int count) {
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back(
            Json{{"alias", "Alias " + std::to_string(i)},
                 {"emails", Json::array()},
                 {"imageUrl", nullptr},
                 {"key", "AG-" + std::to_string(i)},
                 {"name", "Agente " + std::to_string(i)},
                 {"type", 1},
                 {"uuid", "a9e00000-0000-4000-8000-" + QString::number(i).rightJustified(12, '0').toStdString()},
                 {"priceNumber", 1}});
    return list;
}

// Returns a fresh object on each call, so one caller's edits do not show in another's fixture.
// Products come first because the package embeds copies of its components.
ErpFixture ErpFixture::standard() {
    ErpFixture f;
    const std::string general = mapKey(kListGeneral);
    const std::string mayoreo = mapKey(kListMayoreo);

    // The top-level quantity is 12 while stockInfo reports 11 available, so a test can tell which
    // of the two was read. The "N" price of 92.5 equals netPrice1 of this product's general price
    // row further down; change both together.
    Json plain{{"uuid", s(kPlain)},
               {"sku", "CAF-001"},
               {"description", "Café de olla 500 g"},
               {"details", "Molido, tueste medio"},
               {"categoryUuid", s(kCategory)},
               {"departmentUuid", s(kDepartment)},
               {"imageUrl", "https://img.example.com/caf-001.png"},
               {"saleable", true},
               {"salesUnitUuid", "un-pza"},
               {"available", 12.0},
               {"stock", 12.0},
               {"type", 1},
               {"prices", Json{{general, 80.5}, {"N" + general, 92.5}}},
               {"weight", 0.5},
               {"autoWeigh", false},
               {"bulk", false},
               {"favorite", true},
               {"tags", Json::array({"tg-1", "tg-2"})},
               {"stockInfo", stockInfo(11.0, 12.0)}};

    // The map lists the wholesale list first: the first-entry rule must take it, not the
    // entry that sorts first.
    Json multi{{"uuid", s(kMultiPrice)},
               {"sku", "TE-002"},
               {"description", "Té verde 20 sobres"},
               {"details", ""},
               {"categoryUuid", s(kCategory)},
               {"departmentUuid", s(kDepartment)},
               {"saleable", true},
               {"available", "7"},
               {"type", 1},
               {"prices", Json{{mayoreo, 70.0}, {"N" + mayoreo, 75.0}, {general, 100.0}, {"N" + general, 116.0}}},
               {"weight", 0.1},
               {"autoWeigh", true},
               {"bulk", 1},
               {"tags", Json::array()}};

    // Has only the "N" price entry, with no plain one beside it. Its own quantity (30) again
    // differs from the one in stockInfo (7).
    Json component1{{"uuid", s(kComponent1)},
                    {"sku", "TAZ-004"},
                    {"description", "Taza de barro"},
                    {"details", "Hecha a mano"},
                    {"type", 1},
                    {"available", 30.0},
                    {"prices", Json{{"N" + general, 45.0}}},
                    {"stockInfo", stockInfo(7.0, 9.0)}};
    // The opposite case to the first component: only the plain price entry, and neither a quantity
    // nor stockInfo, so a stock lookup for CUC-005 answers null.
    Json component2{{"uuid", s(kComponent2)}, {"sku", "CUC-005"}, {"description", "Cuchara de madera"},
                    {"details", ""},          {"type", 1},        {"prices", Json{{general, 12.0}}}};

    Json packageComponents = Json::array();
    // Each component is wrapped in a "product" object, in the same order as the mixer rows below.
    for (const Json &c : {component1, component2})
        packageComponents.push_back(Json{{"product", c}});
    // Quantities live in the inner "mixers" rows and product data in "products"; productId joins
    // them to the component's uuid. One package thus holds 2 of TAZ-004 and 3 of CUC-005. The
    // parentId values must stay equal to the package's own uuid.
    Json package{{"uuid", s(kPackage)},
                 {"sku", "PAQ-003"},
                 {"description", "Paquete desayuno"},
                 {"details", "Café, taza y cuchara"},
                 {"categoryUuid", s(kCategory)},
                 {"departmentUuid", s(kDepartment)},
                 {"saleable", true},
                 {"available", 3.0},
                 {"type", 2},
                 {"prices", Json{{"N" + general, 199.0}}},
                 {"tags", Json::array({"tg-1"})},
                 {"mixers", Json{{"mixers", Json::array({Json{{"quantity", 2},
                                                              {"included", true},
                                                              {"print", true},
                                                              {"id", "mx-1"},
                                                              {"parentId", s(kPackage)},
                                                              {"productId", s(kComponent1)},
                                                              {"order", 1}},
                                                         Json{{"quantity", 3},
                                                              {"included", true},
                                                              {"print", false},
                                                              {"id", "mx-2"},
                                                              {"parentId", s(kPackage)},
                                                              {"productId", s(kComponent2)},
                                                              {"order", 2}}})},
                                 {"products", packageComponents}}},
                 {"stockInfo", stockInfo(3.0, 3.0)}};

    // The components are listed as products too, so a SKU lookup finds them on their own. These
    // are copies: editing a component here later leaves the one nested in the package unchanged.
    f.products = Json::array({plain, multi, package, component1, component2});
    // Kept apart from products, so SKU lookups over the catalogue do not find them. The second has
    // an empty price map and no quantity.
    f.deletedProducts = Json::array({Json{{"uuid", s(kDeleted1)},
                                          {"sku", "OLD-001"},
                                          {"description", "Producto descontinuado"},
                                          {"type", 1},
                                          {"available", 0.0},
                                          {"prices", Json{{general, 10.0}}}},
                                     Json{{"uuid", s(kDeleted2)},
                                          {"sku", "OLD-PAQ"},
                                          {"description", "Paquete descontinuado"},
                                          {"type", 2},
                                          {"prices", Json::object()}}});

    // Takes the net price and divides by 1.16 for price1: 116.0 gives about 100, with netPrice2 at
    // 114.0 and netPrice3 at 111.5. The divisor stays 1.16 whatever taxes are passed, even for an
    // empty list. The unit cost follows the same ratio, 40.0 to 46.4.
    const auto priceRow = [](const QString &product, const QString &list, double net1, Json taxes) {
        Json row{{"priceListUuid", s(list)},     {"productUuid", s(product)}, {"iso", "MXN"},
                 {"price1", net1 / 1.16},        {"netPrice1", net1},         {"netPrice2", net1 - 2.0},
                 {"netPrice3", net1 - 4.5},      {"costByUnit", 40.0},        {"netCostByUnit", 46.4},
                 {"saleTaxes", std::move(taxes)}};
        return row;
    };
    // Order matters: a price lookup without a list takes the first row of the product, so CAF-001
    // gives the general 92.5 and not the wholesale 85.0. The components have no row, and a lookup
    // for them answers null.
    f.prices = Json::array({priceRow(kPlain, kListGeneral, 92.5, Json::array({s(kTaxIva), s(kTaxIeps)})),
                            priceRow(kPlain, kListMayoreo, 85.0, Json::array({s(kTaxIva)})),
                            priceRow(kMultiPrice, kListGeneral, 116.0, Json::array()),
                            priceRow(kPackage, kListGeneral, 199.0, Json::array({s(kTaxIva)}))});
    // The uuid is repeated inside each tax because the taxList field returns the values without
    // their keys. One rate is a number and the other is text, and the second tax has no
    // "automatic" flag.
    f.taxes =
        Json{{s(kTaxIva), Json{{"rate", 0.16},
                               {"claveSat", "002"},
                               {"name", "IVA"},
                               {"type", "Tasa"},
                               {"uuid", s(kTaxIva)},
                               {"automatic", true}}},
             {s(kTaxIeps),
              Json{{"rate", "0.08"}, {"claveSat", "003"}, {"name", "IEPS"}, {"type", "Tasa"}, {"uuid", s(kTaxIeps)}}}};
    // Only the plain product has an entry, so the other products exercise the case of a missing
    // key. One of its two images is marked as selected.
    f.images = Json{{s(kPlain), Json::array({Json{{"url", "https://img.example.com/caf-001.png"},
                                                  {"uuid", "img-1"},
                                                  {"managed", true},
                                                  {"selected", true}},
                                             Json{{"url", "https://img.example.com/caf-001-b.png"},
                                                  {"uuid", "img-2"},
                                                  {"managed", false},
                                                  {"selected", false}}})}};

    // The usage count comes once as text and once as null, and the second tag also lacks the
    // category name, parent and value. Both categoryId values must match the tag category defined
    // next.
    f.tags = Json::array({Json{{"usageCount", "4"},
                               {"categoryId", "tc-1"},
                               {"categoryName", "Temporada"},
                               {"name", "Navidad"},
                               {"parentId", nullptr},
                               {"uuid", "tg-1"},
                               {"value", "navidad"}},
                          Json{{"usageCount", nullptr}, {"categoryId", "tc-1"}, {"name", "Oferta"}, {"uuid", "tg-2"}}});
    f.tagCategories = Json::array({Json{{"name", "Temporada"}, {"uuid", "tc-1"}, {"type", 1}}});
    f.categories = Json::array({Json{{"name", "Bebidas"}, {"uuid", s(kCategory)}},
                                Json{{"name", "Cocina"}, {"uuid", "ca700000-0000-4000-8000-000000000002"}}});
    // The nested category uses the key "nombre" and has no uuid, unlike the entries of the
    // categories list, which use "name". The order is text.
    f.departments = Json::array({Json{{"name", "Abarrotes"},
                                      {"order", "1"},
                                      {"uuid", s(kDepartment)},
                                      {"categories", Json::array({Json{{"nombre", "Bebidas"}}})}}});
    f.cashRegisters = Json::array(
        {Json{{"name", "Caja 1"}, {"uuid", "cr-1"}, {"deletable", false}, {"inUse", true}, {"status", "ACTIVE"}},
         Json{
             {"name", "Caja vieja"}, {"uuid", "cr-2"}, {"deletable", true}, {"inUse", false}, {"status", "DISABLED"}}});
    // The options vary in status and banked flag. The last one writes its id and status as 10.0
    // and 1.0, so a reader that accepts only integer JSON numbers would miss them.
    f.paymentOptions = Json::array(
        {Json{{"banked", false}, {"predetermined", true}, {"paymentOptionId", 1}, {"status", 1}, {"claveSat", "01"}},
         Json{{"banked", true}, {"predetermined", false}, {"paymentOptionId", 7}, {"status", 2}, {"claveSat", "28"}},
         Json{{"banked", false}, {"predetermined", false}, {"paymentOptionId", 9}, {"status", 1}, {"claveSat", "99"}},
         Json{{"banked", false},
              {"predetermined", false},
              {"paymentOptionId", 10.0},
              {"status", 1.0},
              {"claveSat", ""}}});
    // The second list carries just a name and uuid, so readers need defaults for the flags and the
    // search id.
    f.priceLists = Json::array({Json{{"name", "General"},
                                     {"uuid", s(kListGeneral)},
                                     {"predetermined", true},
                                     {"descPrice", false},
                                     {"searchId", 1}},
                                Json{{"name", "Mayoreo"}, {"uuid", s(kListMayoreo)}}});
    f.agents = makeAgents(3);
    return f;
}

} // namespace corvane::test
