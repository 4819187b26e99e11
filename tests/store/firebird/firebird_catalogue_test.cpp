/*
 * Exercises the catalogue part of the Firebird store against a real test database: articles with
 * their stock and price rows, categories, tags, and the marks for changes still to be pushed. The
 * fixture resets the database to the migrated schema and connects before each test, so tests share
 * no rows. A test usually builds articles in memory, passes them through a store call wrapped in
 * run(), and then checks three things: the returned count, the rows read by direct SQL, and the
 * log entries. Later steps in a test build on the rows and log history left by earlier ones, so
 * their order matters.
 */
#include "firebird_test_support.h"

#include "store/firebird/firebird_bd.h"

#include <gtest/gtest.h>

#include <utility>

using namespace corvane;
using namespace corvane::test;

namespace {

// Several SQL statements below spell these ids as the literals 7 and 3, so changing either
// constant means changing that SQL too.
constexpr qint64 kEmpresa = 7;
constexpr qint64 kSucursal = 3;

using Values = QList<QPair<QString, double>>;

// Builds an article without company, branch or deleted flag; tests that bypass the sync set those
// themselves. Both lists are assigned even when empty.
Articulo articulo(const QString &clave, const QString &nombre, const Values &stock = {}, const Values &prices = {}) {
    Articulo a;
    a.clave = clave;
    a.nombre = nombre;
    a.sku = QStringLiteral("SKU-") + clave;
    std::vector<ExistenciaPublicacion> e;
    for (const auto &[almacen, value] : stock) {
        ExistenciaPublicacion x;
        x.claveAlmacenOrigen = almacen;
        // A decoy: stockRows() later finds the row under the source warehouse key, which proves
        // the sync stores claveAlmacenOrigen and not this text.
        x.claveAlmacen = QStringLiteral("ignored");
        x.existencia = value;
        e.push_back(x);
    }
    std::vector<PrecioPublicacion> p;
    for (const auto &[lista, value] : prices) {
        PrecioPublicacion x;
        x.claveListaPrecio = lista;
        x.precio = value;
        p.push_back(x);
    }
    a.existenciaPublicaciones = e;
    a.preciosPublicacion = p;
    return a;
}

class FirebirdCatalogueTest : public FirebirdServerTest {
protected:
    // The schema must be in place before the store connects. A failed assertion here makes
    // GoogleTest skip the test body, so no test runs against a half-prepared database.
    void SetUp() override {
        FirebirdServerTest::SetUp();
        ASSERT_TRUE(m_db.reset(FirebirdTestDb::Schema::migrated)) << m_db.error().toStdString();
        ASSERT_TRUE(connect());
    }

    // Returns how many articles were inserted; an article that already exists is updated but adds
    // nothing, so a sync made up of updates gives 0.
    int sync(std::vector<Articulo> list) { return run(store().syncArticulos(std::move(list), kEmpresa, kSucursal)); }

    // (value, previous) of the stock or price rows of an article key and warehouse/list.
    QList<QPair<double, double>> stockRows(const QString &clave, const QString &almacen) {
        QList<QPair<double, double>> out;
        for (const QVariantMap &r :
             m_db.rows(QStringLiteral("SELECT EXISTENCIA, EXIST_ANTERIOR FROM EXISTENCIAS_ARTICULO WHERE "
                                      "CLAVE_ARTICULO = ? AND CLAVE_ALMACEN = ? AND EMPRESA_API_ID = ? AND "
                                      "SUCURSAL_API_ID = ? ORDER BY ID"),
                       {clave, almacen, kEmpresa, kSucursal}))
            out << qMakePair(r.value("EXISTENCIA").toDouble(), r.value("EXIST_ANTERIOR").toDouble());
        return out;
    }
    // Price counterpart of stockRows(), with the same ordering and the same reading of NULL as
    // 0.0.
    QList<QPair<double, double>> priceRows(const QString &clave, const QString &lista) {
        QList<QPair<double, double>> out;
        for (const QVariantMap &r :
             m_db.rows(QStringLiteral("SELECT PRECIO, PRECIO_ANTERIOR FROM PRECIOS_ARTICULOS WHERE CLAVE_ARTICULO = ? "
                                      "AND CLAVE_LISTA_PRECIO = ? AND EMPRESA_API_ID = ? AND SUCURSAL_API_ID = ? "
                                      "ORDER BY ID"),
                       {clave, lista, kEmpresa, kSucursal}))
            out << qMakePair(r.value("PRECIO").toDouble(), r.value("PRECIO_ANTERIOR").toDouble());
        return out;
    }
    // Pages are numbered from 1. With parcial set, the result is limited to articles whose
    // syncParcial is "S".
    std::vector<ArticuloSimple> differences(int page, bool parcial = false) {
        return run(store().getDifferencesInArts(kEmpresa, page, kSucursal, parcial));
    }
    // The pointer refers into the caller's vector and dangles once that vector is reassigned or
    // destroyed, so look the article up again after each new result.
    static const ArticuloSimple *find(const std::vector<ArticuloSimple> &list, const QString &clave) {
        for (const ArticuloSimple &a : list)
            if (a.clave == clave)
                return &a;
        return nullptr;
    }
};

using Pair = QPair<double, double>;

// Follows A1 through three syncs. Its W1 stock goes from (10, 0) to (10, 10) and then (12, 10):
// each sync moves the stored value into the previous column before writing the incoming one.
TEST_F(FirebirdCatalogueTest, SyncInsertsThenUpdatesKeepingPreviousValuesAndFindsTheChanges) {
    const std::vector<Articulo> first{
        articulo("A1", "Uno", {{"W1", 10.0}}, {{"L1", 100.0}, {"L2", 90.0}}),
        articulo("A2", "Dos", {{"W1", 5.0}}),
    };
    EXPECT_EQ(sync(first), 2);
    // Also pins the flags a plain sync writes: marked as updated, not deleted, and not part of
    // partial mode.
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM ARTICULOS WHERE EMPRESA_API_ID = 7 AND SUCURSAL_API_ID = 3 AND "
                         "ACTUALIZADO = 'S' AND ELIMINADO = 'N' AND SYNC_PARCIAL = 'N'"),
              2);
    EXPECT_EQ(stockRows("A1", "W1"), QList<Pair>{Pair(10.0, 0.0)});
    EXPECT_EQ(priceRows("A1", "L1"), QList<Pair>{Pair(100.0, 0.0)});
    EXPECT_EQ(priceRows("A1", "L2"), QList<Pair>{Pair(90.0, 0.0)});
    const QList<LogEntry> nuevo = entriesWithKey("A1");
    ASSERT_FALSE(nuevo.isEmpty());
    EXPECT_EQ(nuevo.first().message, QStringLiteral("NUEVO ARTICULO SINCRONIZADO: A1 - Uno"));
    EXPECT_EQ(nuevo.first().level, LogLevel::info);

    // New rows differ from their previous value 0.0.
    std::vector<ArticuloSimple> diff = differences(1);
    ASSERT_EQ(diff.size(), 2u);
    const ArticuloSimple *a1 = find(diff, "A1");
    ASSERT_TRUE(a1);
    EXPECT_TRUE(a1->diferenciaExistencia);
    EXPECT_TRUE(a1->diferenciaPrecio);
    EXPECT_EQ(a1->existencias, 10.0);
    // The price is the sum over the article's lists: 100 for L1 plus 90 for L2.
    EXPECT_EQ(a1->precio, 190.0);
    EXPECT_EQ(a1->empresaId, kEmpresa);
    EXPECT_EQ(a1->sku, QStringLiteral("SKU-A1"));
    EXPECT_TRUE(logMentions("CAMBIOS DE EXISTENCIA RECIBIDOS: A1 = 10.0"));
    EXPECT_TRUE(logMentions("CAMBIOS DE PRECIO RECIBIDOS: A1"));
    // Both articles fit on page 1, so asking past the end gives an empty list and no error.
    EXPECT_TRUE(differences(2).empty());

    // The same page again: nothing new, nothing duplicated, every row now equal to its previous.
    AppLogger::instance().clearHistory();
    // The log history was cleared just before, so the first entry for A1 checked next belongs to
    // this sync and not to the insert.
    EXPECT_EQ(sync(first), 0);
    EXPECT_EQ(entriesWithKey("A1").first().message, QStringLiteral("ARTICULO YA SINCRONIZADO: A1 - Uno"));
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM ARTICULOS"), 2);
    // One W1 row for each of the two articles; the two price rows counted next both belong to A1.
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM EXISTENCIAS_ARTICULO"), 2);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM PRECIOS_ARTICULOS"), 2);
    EXPECT_EQ(stockRows("A1", "W1"), QList<Pair>{Pair(10.0, 10.0)});
    diff = differences(1);
    // Unchanged articles are still listed; it is the two flags that tell whether something
    // differs, so callers cannot take mere presence as a change.
    ASSERT_EQ(diff.size(), 2u);
    for (const ArticuloSimple &entry : diff) {
        EXPECT_FALSE(entry.diferenciaExistencia);
        EXPECT_FALSE(entry.diferenciaPrecio);
    }

    // A new stock value differs until the next sync; each price list keeps its own row.
    EXPECT_EQ(sync({articulo("A1", "Uno bis", {{"W1", 12.0}}, {{"L1", 100.0}})}), 0);
    // The return value was 0 because A1 already existed, yet its stock was rewritten: the old 10
    // became the previous value of 12.
    EXPECT_EQ(stockRows("A1", "W1"), QList<Pair>{Pair(12.0, 10.0)});
    EXPECT_EQ(priceRows("A1", "L1"), QList<Pair>{Pair(100.0, 100.0)});
    // L2 was missing from the last sync, so its row was neither deleted nor shifted; the equal
    // pair dates from the second sync.
    EXPECT_EQ(priceRows("A1", "L2"), QList<Pair>{Pair(90.0, 90.0)});
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM ARTICULOS WHERE CLAVE = 'A1' AND NOMBRE = 'Uno bis'"), 1);
    diff = differences(1);
    // Reassigning diff invalidated the earlier pointer, so A1 has to be found again.
    a1 = find(diff, "A1");
    ASSERT_TRUE(a1);
    EXPECT_TRUE(a1->diferenciaExistencia);
    EXPECT_FALSE(a1->diferenciaPrecio);
    ASSERT_TRUE(a1->existenciaPublicaciones);
    ASSERT_EQ(a1->existenciaPublicaciones->size(), 1u);
    EXPECT_EQ(a1->existenciaPublicaciones->front().existAnterior, 10.0);
    EXPECT_EQ(a1->existencias, 12.0);
}

// A deleted row does not count as an existing article for the sync, so the same key can occupy two
// rows, one deleted and one live.
TEST_F(FirebirdCatalogueTest, AnArticleStoredOnlyAsDeletedIsInsertedAgain) {
    Articulo deleted = articulo("D1", "Borrado");
    // insertArticulo() is called directly here, without the company and branch arguments that a
    // sync receives, so the article must carry them.
    deleted.empresaApiId = kEmpresa;
    deleted.sucursalApiId = kSucursal;
    deleted.eliminado = true;
    ASSERT_TRUE(run(store().insertArticulo(deleted)));
    // The last argument makes the look-up include deleted rows; without it, the same key is
    // reported as not found.
    const FirebirdRead<Articulo> found = run(store().getArticuloByClave("D1", kSucursal, kEmpresa, true));
    ASSERT_TRUE(found.found());
    EXPECT_FALSE(run(store().getArticuloByClave("D1", kSucursal, kEmpresa)).found());

    EXPECT_EQ(sync({articulo("D1", "Borrado")}), 1);
    // The deleted row is neither revived nor overwritten: a second row is added beside it.
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM ARTICULOS WHERE CLAVE = 'D1'"), 2);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM ARTICULOS WHERE CLAVE = 'D1' AND ELIMINADO = 'S'"), 1);
}

// A trigger rejects the update of the third of five articles. C1 and C2 keep their new names, C3
// raises an error, and C4 and C5 are not reached, so a failed sync leaves partial work behind.
TEST_F(FirebirdCatalogueTest, AFailedUpdateStopsTheSyncAtThatArticle) {
    std::vector<Articulo> five;
    for (int i = 1; i <= 5; ++i)
        five.push_back(articulo(QStringLiteral("C%1").arg(i), QStringLiteral("Art %1").arg(i)));
    ASSERT_EQ(sync(five), 5);
    // The exception has to exist before the trigger that raises it can be created.
    ASSERT_TRUE(m_db.exec("CREATE OR ALTER EXCEPTION CORVANE_TEST_FAIL 'actualización rechazada'"));
    // It fires on updates only and is created after the five inserts, so the failure comes from
    // the second sync alone.
    ASSERT_TRUE(m_db.exec("CREATE TRIGGER CORVANE_TEST_NO_C3 FOR ARTICULOS BEFORE UPDATE AS BEGIN IF (NEW.CLAVE = "
                          "'C3') THEN EXCEPTION CORVANE_TEST_FAIL; END"));
    for (Articulo &a : five)
        a.nombre = *a.nombre + QStringLiteral(" nuevo");

    try {
        sync(five);
        // Reached only if nothing was thrown; without it, a sync that wrongly succeeded would pass
        // through the try block unnoticed.
        ADD_FAILURE() << "the sync did not fail";
    } catch (const FirebirdError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Error updating article with clave C3"));
    }
    // Two renamed rows in total, and the next check shows they are C1 and C2; together they prove
    // that C4 and C5 kept their old names.
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM ARTICULOS WHERE NOMBRE LIKE '% nuevo'"), 2);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM ARTICULOS WHERE CLAVE IN ('C1', 'C2') AND NOMBRE LIKE '% nuevo'"), 2);
    const QList<LogEntry> errors = entriesWithKey("FIREBIRD_UPDATE_ARTICULO_ERROR");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().level, LogLevel::error);
    EXPECT_TRUE(errors.first().message.startsWith(QStringLiteral("Error al actualizar artículo: ")));
}

// Sets up 25 numbered articles, two partial ones, one of another company and one deleted, then
// checks paging, filters and counts against that mix.
TEST_F(FirebirdCatalogueTest, PagesFiltersAndCounts) {
    std::vector<Articulo> list;
    // Numbers are padded to two digits so that order by name matches numeric order; unpadded, "Art
    // 10" would sort before "Art 2".
    for (int i = 1; i <= 25; ++i)
        list.push_back(articulo(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')),
                                QStringLiteral("Art %1").arg(i, 2, 10, QLatin1Char('0'))));
    list.push_back(articulo("Q1", "O'Brien café"));
    list.back().syncParcial = QStringLiteral("S");
    list.push_back(articulo("Q2", "Zeta"));
    list.back().syncParcial = QStringLiteral("S");
    ASSERT_EQ(sync(list), 27);
    // Company 99 uses the same branch, so a query that filtered by branch alone would wrongly
    // return this article.
    ASSERT_EQ(run(store().syncArticulos({articulo("X1", "Otra empresa")}, 99, kSucursal)), 1);
    Articulo deleted = articulo("X2", "Borrado");
    deleted.empresaApiId = kEmpresa;
    deleted.sucursalApiId = kSucursal;
    deleted.eliminado = true;
    ASSERT_TRUE(run(store().insertArticulo(deleted)));

    auto names = [](const std::vector<Articulo> &page) {
        QStringList out;
        for (const Articulo &a : page)
            out << a.nombre.value_or(QString());
        return out;
    };
    auto page = [this](int size, int number, FirebirdArticulosQuery q = {}) {
        return run(store().getArticulos(kEmpresa, size, number, kSucursal, q));
    };
    const QStringList first = names(page(10, 1));
    ASSERT_EQ(first.size(), 10);
    EXPECT_EQ(first.front(), QStringLiteral("Art 01"));
    // Page 0 is treated as page 1.
    EXPECT_EQ(names(page(10, 0)), first);
    // The 28 are the 27 synced articles plus the deleted X2, so this listing includes deleted
    // rows; X1 is left out because it belongs to company 99.
    EXPECT_EQ(names(page(10, 3)).size(), 8); // 28 rows of the company and branch: 10, 10, 8
    // A page size of 0 falls back to 20 rows.
    EXPECT_EQ(names(page(0, 1)).size(), 20);
    // getAll overrides the page size of 10 and returns every row of the company and branch.
    const QStringList all = names(page(10, 1, {.getAll = true}));
    EXPECT_EQ(all.size(), 28);
    // Sorting a copy and comparing it shows that the store itself orders by name.
    QStringList sorted = all;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(all, sorted);

    // The apostrophe must reach the database as data; pasted into the SQL text it would end the
    // string literal.
    EXPECT_EQ(names(page(10, 1, {.nombre = "O'B"})), QStringList{QStringLiteral("O'Brien café")});
    EXPECT_TRUE(names(page(10, 1, {.nombre = "o'b"})).isEmpty()); // case-sensitive
    EXPECT_EQ(names(page(10, 1, {.nombre = "café"})), QStringList{QStringLiteral("O'Brien café")});
    EXPECT_EQ(names(page(10, 1, {.syncParcial = true})), (QStringList{"O'Brien café", "Zeta"}));

    // The count covers every company, branch and deleted row.
    EXPECT_EQ(run(store().countAll()), 29);
    EXPECT_EQ(run(store().countAll(true)), 2);

    // Partial mode pages only the chosen articles.
    const std::vector<ArticuloSimple> parcial = differences(1, true);
    ASSERT_EQ(parcial.size(), 2u);

    // An article read by key carries the row's id and fields.
    const FirebirdRead<Articulo> q1 = run(store().getArticuloByClave("Q1", kSucursal, kEmpresa));
    ASSERT_TRUE(q1.found());
    EXPECT_TRUE(q1.value->id.has_value());
    EXPECT_EQ(q1.value->sku, QStringLiteral("SKU-Q1"));
    EXPECT_EQ(q1.value->empresaApiId, kEmpresa);
}

// Covers the four combinations: NULL against 3 and 4 against NULL are changes, while NULL against
// NULL and 5 against 5 are not. A plain SQL <> would miss the first two, since comparing with NULL
// yields unknown.
TEST_F(FirebirdCatalogueTest, DifferenceConditionTreatsOneNullAsChanged) {
    ASSERT_TRUE(m_db.exec("INSERT INTO EXISTENCIAS_ARTICULO (CLAVE_ARTICULO, CLAVE_ALMACEN, EXISTENCIA, "
                          "EXIST_ANTERIOR, EMPRESA_API_ID, SUCURSAL_API_ID) VALUES "
                          "('N1', 'W1', NULL, 3, 7, 3)"));
    ASSERT_TRUE(m_db.exec("INSERT INTO EXISTENCIAS_ARTICULO (CLAVE_ARTICULO, CLAVE_ALMACEN, EXISTENCIA, "
                          "EXIST_ANTERIOR, EMPRESA_API_ID, SUCURSAL_API_ID) VALUES ('N1', 'W2', 4, NULL, 7, 3)"));
    ASSERT_TRUE(m_db.exec("INSERT INTO EXISTENCIAS_ARTICULO (CLAVE_ARTICULO, CLAVE_ALMACEN, EXISTENCIA, "
                          "EXIST_ANTERIOR, EMPRESA_API_ID, SUCURSAL_API_ID) VALUES ('N1', 'W3', NULL, NULL, 7, 3)"));
    ASSERT_TRUE(m_db.exec("INSERT INTO EXISTENCIAS_ARTICULO (CLAVE_ARTICULO, CLAVE_ALMACEN, EXISTENCIA, "
                          "EXIST_ANTERIOR, EMPRESA_API_ID, SUCURSAL_API_ID) VALUES ('N1', 'W4', 5, 5, 7, 3)"));
    // The last argument restricts the result to changed rows; the call without it below returns
    // all four.
    const auto changed = run(store().getExistenciasPublicacion("N1", kEmpresa, kSucursal, true));
    QStringList almacenes;
    for (const ExistenciaPublicacion &e : changed)
        almacenes << e.claveAlmacen.value_or(QString());
    // Sorted so that the check does not depend on the order in which the query returns the rows.
    almacenes.sort();
    EXPECT_EQ(almacenes, (QStringList{"W1", "W2"}));
    EXPECT_EQ(run(store().getExistenciasPublicacion("N1", kEmpresa, kSucursal)).size(), 4u);
    EXPECT_TRUE(run(store().getExistenciasPublicacion("N1", kEmpresa, 4)).empty());
}

// Rows that the external service duplicated no longer wedge the upsert: both are rewritten.
TEST_F(FirebirdCatalogueTest, DuplicatedStockAndPriceRowsAreUpdatedTogether) {
    // Inserts the same stock row and the same price row twice, each with value and previous equal,
    // so the later shift is visible in both copies.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_db.exec("INSERT INTO EXISTENCIAS_ARTICULO (CLAVE_ARTICULO, CLAVE_ALMACEN, EXISTENCIA, "
                              "EXIST_ANTERIOR, EMPRESA_API_ID, SUCURSAL_API_ID) VALUES ('A1', 'W1', 10, 10, 7, 3)"));
        ASSERT_TRUE(m_db.exec("INSERT INTO PRECIOS_ARTICULOS (CLAVE_ARTICULO, CLAVE_LISTA_PRECIO, PRECIO, "
                              "PRECIO_ANTERIOR, EMPRESA_API_ID, SUCURSAL_API_ID) VALUES ('A1', 'L1', 50, 50, 7, 3)"));
    }
    ExistenciaPublicacion stock;
    stock.claveArticulo = QStringLiteral("A1");
    stock.claveAlmacenOrigen = QStringLiteral("W1");
    stock.existencia = 15.0;
    // The result is 1 although two rows are rewritten, so it does not count rows.
    EXPECT_EQ(run(store().syncExistencias(stock, kEmpresa, kSucursal)), 1);
    PrecioPublicacion price;
    price.claveArticulo = QStringLiteral("A1");
    price.claveListaPrecio = QStringLiteral("L1");
    price.precio = 55.0;
    EXPECT_EQ(run(store().syncPrecios(price, kEmpresa, kSucursal)), 1);
    // Both copies take their previous value from the old 10; neither sees the 15 just written.
    EXPECT_EQ(stockRows("A1", "W1"), (QList<Pair>{Pair(15.0, 10.0), Pair(15.0, 10.0)}));
    EXPECT_EQ(priceRows("A1", "L1"), (QList<Pair>{Pair(55.0, 50.0), Pair(55.0, 50.0)}));
    EXPECT_EQ(countWithKey("FIREBIRD_UPDATE_EXISTENCIA_ERROR"), 0);
    EXPECT_EQ(countWithKey("FIREBIRD_UPDATE_PRECIO_ERROR"), 0);

    // An update that matches no row is a failure, not a success.
    ExistenciaPublicacion ghost = stock;
    // No stock row has this article key, so the update runs without an SQL error but touches
    // nothing, and must still return false.
    ghost.claveArticulo = QStringLiteral("NADA");
    ghost.claveAlmacen = QStringLiteral("W1");
    ghost.empresaApiId = kEmpresa;
    ghost.sucursalApiId = kSucursal;
    EXPECT_FALSE(run(store().updateExistenciaPublicacion(ghost)));
}

// A look-up that fails is not "not found": the upsert writes nothing rather than a duplicate.
TEST_F(FirebirdCatalogueTest, AFailedLookUpSkipsTheWrite) {
    // Leaves one article, one stock row and one price row in place, so that a wrongly attempted
    // insert would show up as a second row.
    ASSERT_EQ(sync({articulo("A1", "Uno", {{"W1", 10.0}}, {{"L1", 5.0}})}), 1);
    // Reading a row now fails (division by zero in a computed column); writing still works.
    for (const char *table : {"ARTICULOS", "EXISTENCIAS_ARTICULO", "PRECIOS_ARTICULOS"})
        ASSERT_TRUE(m_db.exec(QStringLiteral("ALTER TABLE %1 ADD ROMPE COMPUTED BY (1 / (ID - ID))").arg(table)))
            << m_db.error().toStdString();
    ASSERT_TRUE(connect()); // a fresh attachment sees the new columns

    // The article look-up fails, so the article is neither updated nor inserted, and the result is
    // 0.
    EXPECT_EQ(sync({articulo("A1", "Uno", {{"W1", 20.0}}, {{"L1", 6.0}})}), 0);
    ExistenciaPublicacion stock;
    stock.claveArticulo = QStringLiteral("A1");
    stock.claveAlmacenOrigen = QStringLiteral("W1");
    stock.existencia = 30.0;
    EXPECT_EQ(run(store().syncExistencias(stock, kEmpresa, kSucursal)), 0);
    PrecioPublicacion price;
    price.claveArticulo = QStringLiteral("A1");
    price.claveListaPrecio = QStringLiteral("L1");
    price.precio = 7.0;
    EXPECT_EQ(run(store().syncPrecios(price, kEmpresa, kSucursal)), 0);

    // Counting still works because these queries do not read the failing column, so the row counts
    // can be trusted to reveal a duplicate.
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM ARTICULOS"), 1);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM EXISTENCIAS_ARTICULO"), 1);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM PRECIOS_ARTICULOS"), 1);
    // Neither the 20 from the article sync nor the 30 from the direct call was written.
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM EXISTENCIAS_ARTICULO WHERE EXISTENCIA = 10"), 1);
    const QList<LogEntry> errors = entriesWithKey("FIREBIRD_GET_ARTICULO_ERROR");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().level, LogLevel::info);
    EXPECT_TRUE(errors.first().message.startsWith(QStringLiteral("Error al obtener artículo por clave: ")));
    // One entry comes from the direct stock call and, next, one from the direct price call, so the
    // article sync did not go on to stock or prices after its own look-up failed.
    EXPECT_EQ(countWithKey("FIREBIRD_GET_EXISTENCIA_ERROR"), 1);
    EXPECT_EQ(countWithKey("FIREBIRD_GET_PRECIO_ERROR"), 1);
    const FirebirdRead<Articulo> read = run(store().getArticuloByClave("A1", kSucursal, kEmpresa));
    // found() is false both for a missing row and for a failed read; callers must check failed
    // before concluding that an insert is due.
    EXPECT_TRUE(read.failed);
    EXPECT_FALSE(read.found());
}

// Categories and tags are inserted when their key is new and skipped when it is known; the sync
// result counts the inserts. A rejected row is logged and does not throw, unlike a failed article
// update.
TEST_F(FirebirdCatalogueTest, CategoriesAndTagsAreStoredOncePerKey) {
    auto categoria = [](const QString &clave, const QString &nombre) {
        Categoria c;
        c.id = 55; // cleared before the insert
        c.claveCategoria = clave;
        c.nombre = nombre;
        return c;
    };
    EXPECT_EQ(run(store().syncCategorias({categoria("K1", "Uno"), categoria("K2", "Dos")}, kEmpresa, kSucursal)), 2);
    EXPECT_EQ(run(store().syncCategorias({categoria("K1", "Uno")}, kEmpresa, kSucursal)), 0);
    // The key is unique across the table: another company cannot store it.
    EXPECT_EQ(run(store().syncCategorias({categoria("K1", "Uno")}, 99, kSucursal)), 0);
    const QList<LogEntry> failed = entriesWithKey("FIREBIRD_SAVE_CATEGORIA_ERROR");
    // Exactly one entry: repeating K1 within its own company was an ordinary skip, and only the
    // attempt by company 99 ran into the unique key.
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().level, LogLevel::info);
    EXPECT_TRUE(failed.first().message.startsWith(QStringLiteral("Error al guardar categoría: ")));
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM CATEGORIAS"), 2);

    // A save with an id rewrites that row; an unknown id is not a success.
    const qint64 id = m_db.count("SELECT ID FROM CATEGORIAS WHERE CLAVE_CATEGORIA = 'K2'");
    Categoria renamed = categoria("K2", "Dos nuevo");
    renamed.id = id;
    renamed.empresaApiId = kEmpresa;
    renamed.sucursalApiId = kSucursal;
    EXPECT_TRUE(run(store().saveCategoria(renamed)));
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM CATEGORIAS WHERE NOMBRE = 'Dos nuevo'"), 1);
    // No row has this id, so the save must return false; it does not fall back to inserting a new
    // category.
    renamed.id = id + 1000;
    EXPECT_FALSE(run(store().saveCategoria(renamed)));

    Etiqueta tag;
    tag.claveEtiqueta = QStringLiteral("T1");
    tag.nombre = QStringLiteral("Rojo");
    tag.padre = QStringLiteral("Colores");
    Etiqueta orphan;
    orphan.claveEtiqueta = QStringLiteral("T2");
    orphan.nombre = QStringLiteral("Sin padre");
    // The orphan has no padre and is rejected with one log entry, while the valid tag in the same
    // call is still stored, hence 1.
    EXPECT_EQ(run(store().syncEtiquetas({tag, orphan}, kEmpresa, kSucursal)), 1);
    EXPECT_EQ(countWithKey("FIREBIRD_SAVE_ETIQUETA_ERROR"), 1);
    EXPECT_EQ(run(store().syncEtiquetas({tag}, kEmpresa, kSucursal)), 0);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM ETIQUETAS WHERE CLAVE_ETIQUETA = 'T1' AND PADRE = 'Colores' AND "
                         "EMPRESA_API_ID = 7 AND SUCURSAL_API_ID = 3"),
              1);
}

} // namespace

namespace {

// A stock entry without a source warehouse (a package's estimate) is stored under the empty
// text, found again by the next sync and never multiplied.
TEST_F(FirebirdCatalogueTest, StockWithoutWarehouseIsKeptUnderTheEmptyKey) {
    // Three rounds are needed to show stability: the first inserts (9, 0), the second shifts it to
    // (9, 9), and the third must leave one row with that same pair.
    for (int round = 0; round < 3; ++round) {
        Articulo paquete = articulo("P1", "Paquete");
        ExistenciaPublicacion estimate;
        estimate.claveArticulo = QStringLiteral("P1");
        estimate.existencia = 9.0;
        paquete.existenciaPublicaciones = std::vector<ExistenciaPublicacion>{estimate};
        sync({paquete});
    }
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM EXISTENCIAS_ARTICULO WHERE CLAVE_ARTICULO = 'P1'"), 1);
    EXPECT_EQ(stockRows("P1", ""), QList<Pair>{Pair(9.0, 9.0)});
    std::vector<ArticuloSimple> diff = differences(1);
    ASSERT_EQ(diff.size(), 1u);
    // Value and previous are both 9, so the repeated estimate is not reported as a change.
    EXPECT_FALSE(diff.front().diferenciaExistencia);
}

// Each written row that differs is pending until a push of its stored value is accepted; a
// value written after the push keeps its row pending.
TEST_F(FirebirdCatalogueTest, ChangedRowsStayPendingUntilTheirStoredValueIsCleared) {
    auto pending = [this] { return run(store().getPendientes(kEmpresa, kSucursal, false, std::nullopt)); };
    ASSERT_EQ(sync({articulo("A1", "Uno", {{"W1", 10.0}}, {{"L1", 100.0}})}), 1);
    PaginaPendientes page = pending();
    ASSERT_EQ(page.articulos.size(), 1u);
    // No further page follows, because the single pending article fits in this one.
    EXPECT_FALSE(page.siguiente.has_value());
    // A copy, not a reference, since page is reassigned below. It stands for what was sent: stock
    // 10 and price 100.
    const ArticuloSimple pushed = page.articulos.front();
    EXPECT_EQ(pushed.existencias, 10.0);
    EXPECT_EQ(pushed.precio, 100.0);

    // The stock changes before the push is accepted: only the price mark goes.
    sync({articulo("A1", "Uno", {{"W1", 12.0}}, {{"L1", 100.0}})});
    // Clearing compares the pushed values with the stored ones: 100 still matches, so the price
    // mark goes, while 10 no longer matches 12, so the stock mark stays. The call returns true
    // even though a mark remains.
    EXPECT_TRUE(run(store().clearPendientes(pushed, kEmpresa, kSucursal)));
    page = pending();
    ASSERT_EQ(page.articulos.size(), 1u);
    EXPECT_TRUE(page.articulos.front().diferenciaExistencia);
    EXPECT_FALSE(page.articulos.front().diferenciaPrecio);
    EXPECT_EQ(page.articulos.front().existencias, 12.0);

    // An unchanged sync marks nothing; clearing the current value leaves nothing pending.
    sync({articulo("A1", "Uno", {{"W1", 12.0}}, {{"L1", 100.0}})});
    // This snapshot carries stock 12, which the unchanged sync wrote again, so it matches and the
    // last mark is removed.
    EXPECT_TRUE(run(store().clearPendientes(page.articulos.front(), kEmpresa, kSucursal)));
    EXPECT_TRUE(pending().articulos.empty());
    // Clearing deletes the mark rows themselves, so the table ends up empty.
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM PUBLICACIONES_PENDIENTES"), 0);
}

} // namespace
