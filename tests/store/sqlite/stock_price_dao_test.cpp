// Stock and price rows: warehouse keys, previous values, the changed-row filter.
#include "sqlite_fixture.h"

#include "store/sqlite/daos/existencia_art_dao.h"
#include "store/sqlite/daos/precio_articulos_dao.h"

namespace corvane::test {
namespace {

// Exercises the stock and price DAOs against a real database file. Entries built by stock() and
// price() go in through syncFromVelnor or save, and the results are read back through getList or
// plain SQL. Several expectations depend on the schema as well: the previous values come from its
// update triggers, and the changed filter compares them with the current ones. These two ids are
// repeated as the literals 1 and 2 in the hand-written INSERT.
constexpr qint64 empresa = 1;
constexpr qint64 sucursal = 2;

// The warehouse comes before its origin in the parameters but after it in the initialiser, because
// designated initialisers must follow the order of the struct's fields.
ExistenciaPublicacion stock(const QString &articulo, std::optional<QString> almacen, std::optional<QString> origen,
                            std::optional<double> existencia) {
    return {.empresaApiId = empresa,
            .sucursalApiId = sucursal,
            .claveAlmacenOrigen = std::move(origen),
            .claveAlmacen = std::move(almacen),
            .claveArticulo = articulo,
            .existencia = existencia};
}

PrecioPublicacion price(const QString &articulo, const QString &lista, std::optional<double> precio) {
    return {.empresaApiId = empresa,
            .sucursalApiId = sucursal,
            .claveListaPrecio = lista,
            .claveArticulo = articulo,
            .precio = precio};
}

class StockPriceDaoTest : public SqliteTest {
protected:
    ExistenciaArtDao &stocks() { return db().existenciaArtDao(); }
    PrecioArticulosDao &prices() { return db().precioArticulosDao(); }
    // Sorting by id gives insertion order. A NULL stock is shown as "null" to keep it apart from
    // zero.
    QStringList stockRows() {
        QStringList out;
        for (const SqlRow &row : wait(db().customSelect("SELECT clave_articulo, clave_almacen, existencia, "
                                                        "exist_anterior FROM existencias_articulo_table ORDER BY id")))
            out << QStringList{row.value(0).toString(), row.value(1).toString(),
                               row.value(2).isNull() ? "null" : row.value(2).toString(), row.value(3).toString()}
                       .join('|');
        return out;
    }
};

TEST_F(StockPriceDaoTest, WarehouseKeyIsTheEntrysThenItsOriginThenDefault) {
    // An empty key wins over the origin key and becomes "DEFAULT".
    wait(stocks().syncFromVelnor(stock("A", QString(""), QString("B1"), 1.0), empresa, sucursal));
    wait(stocks().syncFromVelnor(stock("B", std::nullopt, QString("B1"), 2.0), empresa, sucursal));
    wait(stocks().syncFromVelnor(stock("C", std::nullopt, std::nullopt, 3.0), empresa, sucursal));
    wait(stocks().syncFromVelnor(stock("D", std::nullopt, QString(""), 4.0), empresa, sucursal));
    // A second upsert of the same article finds its row again.
    const auto id = wait(stocks().syncFromVelnor(stock("B", std::nullopt, QString("B1"), 7.0), empresa, sucursal));
    // B was the second row inserted, so getting id 2 back shows that the upsert updated that row
    // instead of adding a fifth.
    EXPECT_EQ(id, 2);
    // B went from 2 to 7, so its previous stock is 2; the rows written once still have the default
    // 0. A double read through QVariant prints as 1, not 1.0.
    EXPECT_EQ(stockRows(), QStringList({"A|DEFAULT|1|0", "B|B1|7|2", "C|DEFAULT|3|0", "D|DEFAULT|4|0"}));
}

TEST_F(StockPriceDaoTest, NewRowsAreChangedUnlessZeroAndANullStockIsAlwaysChanged) {
    wait(stocks().syncFromVelnor(stock("Z", QString("W"), std::nullopt, 0.0), empresa, sucursal));
    wait(stocks().syncFromVelnor(stock("P", QString("W"), std::nullopt, 2.0), empresa, sucursal));
    wait(stocks().syncFromVelnor(stock("N", QString("W"), std::nullopt, std::nullopt), empresa, sucursal));
    // The last argument asks for changed rows only. Z has 0 against a previous 0 and drops out, P
    // has 2 against 0 and stays, and N stays because its stock is NULL.
    const auto changed = wait(stocks().getList("", empresa, sucursal, true));
    QStringList keys;
    for (const auto &e : changed)
        keys << *e.claveArticulo;
    EXPECT_EQ(keys, QStringList({"P", "N"}));
    EXPECT_EQ(wait(stocks().getList("", empresa, sucursal, false)).size(), 3u);
    // The entry carries both warehouse keys from the row, no previous stock.
    EXPECT_EQ(changed[0].claveAlmacen, std::optional<QString>("W"));
    // The entry was saved without an origin, so this value can only come from the stored warehouse
    // key.
    EXPECT_EQ(changed[0].claveAlmacenOrigen, std::optional<QString>("W"));
    EXPECT_FALSE(changed[0].existAnterior.has_value());
    EXPECT_FALSE(changed[1].existencia.has_value());
}

TEST_F(StockPriceDaoTest, PriceUpsertKeepsThePreviousPrice) {
    EXPECT_EQ(wait(prices().syncFromVelnor(price("A", "L1", 10.0), empresa, sucursal)), 1);
    wait(prices().syncFromVelnor(price("A", "L1", 12.5), empresa, sucursal));
    // SQLite does the joining here, and it writes a REAL as 10.0, unlike the QVariant text in
    // stockRows().
    const QString read = "SELECT precio || '|' || precio_anterior FROM precios_articulos_table";
    EXPECT_EQ(wait(db().customSelect(read)).first().value(0).toString(), "12.5|10.0");
    EXPECT_EQ(wait(prices().getList("A", empresa, sucursal, true)).size(), 1u);
    // Sending the same price again still fires the trigger, which moves 12.5 into the previous
    // price. The two are then equal, and the row leaves the changed list.
    wait(prices().syncFromVelnor(price("A", "L1", 12.5), empresa, sucursal));
    EXPECT_EQ(wait(db().customSelect(read)).first().value(0).toString(), "12.5|12.5");
    EXPECT_TRUE(wait(prices().getList("A", empresa, sucursal, true)).empty());
    // An entry without price is stored as 0.0; a missing company is stored as 0.
    PrecioPublicacion bare{.claveListaPrecio = QString("L2"), .claveArticulo = QString("A")};
    // The company 5 passed as an argument does not stand in for the one missing from the entry, so
    // the row is read back with 0.
    wait(prices().syncFromVelnor(bare, 5, 6));
    EXPECT_EQ(wait(db().customSelect("SELECT empresa_api_id || '|' || precio FROM precios_articulos_table "
                                     "WHERE clave_lista_precio = 'L2'"))
                  .first()
                  .value(0)
                  .toString(),
              "0|0.0");
}

TEST_F(StockPriceDaoTest, ListOfOneKeyIsExactAndLookUpsFailOnTwins) {
    wait(stocks().syncFromVelnor(stock("A1", QString("W"), std::nullopt, 1.0), empresa, sucursal));
    wait(stocks().syncFromVelnor(stock("A10", QString("W"), std::nullopt, 1.0), empresa, sucursal));
    // A1 must not match A10 as a prefix, while an empty key lists every article of the company and
    // branch.
    EXPECT_EQ(wait(stocks().getList("A1", empresa, sucursal)).size(), 1u);
    EXPECT_EQ(wait(stocks().getList("", empresa, sucursal)).size(), 2u);
    EXPECT_TRUE(wait(stocks().getList("A1", empresa, 99)).empty());

    // Nothing in the schema keeps two rows of one article and warehouse apart.
    wait(db().customStatement("INSERT INTO existencias_articulo_table (empresa_api_id, sucursal_api_id, "
                              "clave_articulo, clave_almacen, existencia) VALUES (1, 2, 'A1', 'W', 9.0)"));
    // The branch is passed before the company here, the reverse of syncFromVelnor and getList;
    // both are integers, so a swap would compile.
    EXPECT_EQ(errorOf(stocks().getByClave("W", "A1", sucursal, empresa)).kind(), SqliteErrorKind::notSingle);
    // The upsert meets the same twins and fails rather than updating one of them.
    EXPECT_EQ(errorOf(stocks().syncFromVelnor(stock("A1", QString("W"), std::nullopt, 3.0), empresa, sucursal)).kind(),
              SqliteErrorKind::notSingle);
}

TEST_F(StockPriceDaoTest, EntriesWithoutCompanyOrKeyAreRefused) {
    ExistenciaPublicacion noCompany = stock("A", QString("W"), std::nullopt, 1.0);
    // The company is still passed as an argument, yet the entry itself must carry it. Prices
    // differ: there a missing company is stored as 0.
    noCompany.empresaApiId.reset();
    const SqliteError error = errorOf(stocks().syncFromVelnor(noCompany, empresa, sucursal));
    EXPECT_TRUE(error.text().contains("• empresaApiId: This value was required, but isn't present"));
    const SqliteError noKey = errorOf(prices().syncFromVelnor(price("", "L1", 1.0), empresa, sucursal));
    EXPECT_TRUE(noKey.text().contains("• claveArticulo: Must at least be 1 characters long."));
    EXPECT_TRUE(stockRows().isEmpty());
}

TEST_F(StockPriceDaoTest, SaveInsertsOrReplacesByCompanion) {
    const auto inserted = wait(stocks().save(stock("S", QString("W"), std::nullopt, 4.0)));
    // ASSERT stops the test here, since the optional is dereferenced below.
    ASSERT_TRUE(inserted);
    const auto replaced = wait(stocks().save(stock("S", QString("W"), std::nullopt, 6.0), inserted));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->id, inserted->id);
    // Replacing keeps the row and its id, and the trigger records the earlier 4 as previous stock.
    EXPECT_EQ(stockRows(), QStringList{"S|W|6|4"});
    ExistenciaPublicacion gone = *inserted;
    // No row has id 77, so save returns an empty optional instead of inserting a new row.
    gone.id = 77;
    EXPECT_FALSE(wait(stocks().save(stock("S", QString("W"), std::nullopt, 1.0), gone)).has_value());
}

} // namespace
} // namespace corvane::test
