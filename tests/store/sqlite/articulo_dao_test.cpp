// The local catalogue: lists and their filters, look-ups, saves, the page upsert of ERP
// articles with their stock and price rows, and the difference query.
#include "sqlite_fixture.h"

#include "store/sqlite/daos/articulo_dao.h"
#include "store/sqlite/daos/pendiente_publicacion_dao.h"

namespace corvane::test {
namespace {

constexpr qint64 empresa = 1;
constexpr qint64 sucursal = 2;

// An ERP article as the converter gives it: one stock entry for the branch, one price.
Articulo erp(const QString &clave, std::optional<double> stock = 5.0, std::optional<double> price = 10.0) {
    Articulo a;
    a.empresaApiId = empresa; // the ERP converter stamps the session's company and branch
    a.sucursalApiId = sucursal;
    a.clave = clave;
    a.nombre = "Art " + clave;
    a.sku = "SKU-" + clave;
    a.claveCategoria = "CAT";
    a.clavesEtiqueta = QStringList{"T1"};
    if (stock)
        a.existenciaPublicaciones =
            std::vector<ExistenciaPublicacion>{{.claveAlmacenOrigen = QString("B1"), .existencia = *stock}};
    if (price)
        a.preciosPublicacion = std::vector<PrecioPublicacion>{{.claveListaPrecio = QString("L1"), .precio = *price}};
    return a;
}

std::vector<Articulo> erpPage(const QStringList &claves, double stock = 5.0, double price = 10.0) {
    std::vector<Articulo> out;
    for (const QString &clave : claves)
        out.push_back(erp(clave, stock, price));
    return out;
}

class ArticuloDaoTest : public SqliteTest {
protected:
    ArticuloDao &dao() { return db().articuloDao(); }
    int sync(std::vector<Articulo> page) { return wait(dao().syncFromVelnor(std::move(page), empresa, sucursal)); }
    QStringList rows(const QString &sql) {
        QStringList out;
        for (const SqlRow &row : wait(db().customSelect(sql))) {
            QStringList values;
            for (int i = 0; i < row.size(); ++i)
                values << (row.value(i).isNull() ? QString("null") : row.value(i).toString());
            out << values.join('|');
        }
        return out;
    }
    QStringList keys(const std::vector<Articulo> &list) {
        QStringList out;
        for (const Articulo &a : list)
            out << a.clave.value_or("null");
        return out;
    }
};

TEST_F(ArticuloDaoTest, EmptyPageWritesNothing) {
    EXPECT_EQ(sync({}), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM articulos_table"), QStringList{"0"});
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(ArticuloDaoTest, PageOfTwoNewAndThreeKnownCountsTheNewAndKeepsTheFlag) {
    EXPECT_EQ(sync(erpPage({"K1", "K2", "K3"})), 3);
    // One known article was marked updated by a save: the re-sync keeps each stored flag.
    auto k2 = wait(dao().getByClave("K2", sucursal, empresa));
    ASSERT_TRUE(k2);
    k2->actualizado = true;
    ASSERT_TRUE(wait(dao().save(*k2)));
    AppLogger::instance().clearHistory();

    EXPECT_EQ(sync(erpPage({"N1", "K1", "K2", "N2", "K3"})), 2);
    EXPECT_EQ(rows("SELECT clave, actualizado, bulk FROM articulos_table ORDER BY id"),
              QStringList({"K1|0|1", "K2|1|1", "K3|0|1", "N1|0|1", "N2|0|1"}));
    EXPECT_EQ(logLines(),
              QStringList(
                  {"INFO|N1|NUEVO ARTICULO SINCRONIZADO: N1 - Art N1", "INFO|K1|ARTICULO YA SINCRONIZADO: K1 - Art K1",
                   "INFO|K2|ARTICULO YA SINCRONIZADO: K2 - Art K2", "INFO|N2|NUEVO ARTICULO SINCRONIZADO: N2 - Art N2",
                   "INFO|K3|ARTICULO YA SINCRONIZADO: K3 - Art K3"}));
    // Every stock row of a batch lands in the warehouse "DEFAULT"; one row per article and key.
    EXPECT_EQ(rows("SELECT DISTINCT clave_almacen FROM existencias_articulo_table"), QStringList{"DEFAULT"});
    EXPECT_EQ(rows("SELECT count(*) FROM existencias_articulo_table"), QStringList{"5"});
    EXPECT_EQ(rows("SELECT count(*) FROM precios_articulos_table"), QStringList{"5"});
    EXPECT_EQ(rows("SELECT clave_etiqueta FROM articulos_table WHERE clave = 'N1'"), QStringList{"[\"T1\"]"});
}

TEST_F(ArticuloDaoTest, UpsertsShiftTheStoredValueIntoThePreviousOne) {
    sync({erp("A1", 5.0, 10.0)});
    const QString read = "SELECT p.precio, p.precio_anterior, e.existencia, e.exist_anterior FROM "
                         "precios_articulos_table p, existencias_articulo_table e";
    EXPECT_EQ(rows(read), QStringList{"10|0|5|0"});
    sync({erp("A1", 5.0, 12.5)});
    EXPECT_EQ(rows(read), QStringList{"12.5|10|5|5"});
    sync({erp("A1", 5.0, 12.5)});
    EXPECT_EQ(rows(read), QStringList{"12.5|12.5|5|5"});
    // A stored NULL stock counts as 0.0 when it moves into the previous stock.
    wait(db().customStatement("UPDATE existencias_articulo_table SET existencia = NULL"));
    sync({erp("A1", 4.0, 12.5)});
    EXPECT_EQ(rows(read), QStringList{"12.5|12.5|4|0"});
}

TEST_F(ArticuloDaoTest, DeletedRowComesBackInsteadOfFailingTheUniqueKey) {
    sync({erp("D1")});
    auto stored = wait(dao().getByClave("D1", sucursal, empresa));
    stored->eliminado = true;
    ASSERT_TRUE(wait(dao().save(*stored)));
    EXPECT_FALSE(wait(dao().getByClave("D1", sucursal, empresa)));
    AppLogger::instance().clearHistory();

    EXPECT_EQ(sync(erpPage({"D1", "D2"})), 2);
    EXPECT_EQ(rows("SELECT id, clave, eliminado FROM articulos_table ORDER BY id"), QStringList({"1|D1|0", "2|D2|0"}));
    EXPECT_EQ(logLines().first(), "INFO|D1|NUEVO ARTICULO SINCRONIZADO: D1 - Art D1");
}

TEST_F(ArticuloDaoTest, FailureEndsTheBatchAndKeepsWhatWasWrittenBefore) {
    std::vector<Articulo> page = erpPage({"G1", QString(51, 'x'), "G3"});
    const SqliteError error = errorOf(dao().syncFromVelnor(page, empresa, sucursal));
    EXPECT_EQ(error.kind(), SqliteErrorKind::invalidData);
    EXPECT_TRUE(error.text().contains("• clave: Must at most be 50 characters long.")) << error.text().toStdString();
    EXPECT_EQ(rows("SELECT clave FROM articulos_table"), QStringList{"G1"});
    EXPECT_EQ(rows("SELECT clave_articulo FROM existencias_articulo_table"), QStringList{"G1"});
    EXPECT_EQ(rows("SELECT clave_articulo FROM precios_articulos_table"), QStringList{"G1"});
    EXPECT_EQ(rows("SELECT clave_articulo, tipo FROM publicaciones_pendientes_table ORDER BY id"),
              QStringList({"G1|E", "G1|P"}));
    // The entries made before the failure still reach the log (the failing article's own
    // entry comes before its write).
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "INFO|G1|NUEVO ARTICULO SINCRONIZADO: G1 - Art G1");
}

// A page whose pending marks cannot be written keeps none of its rows, so that the next sync
// finds the same changes and marks them; the first failure is the one reported.
TEST_F(ArticuloDaoTest, MarksThatCannotBeWrittenTakeThePagesRowsWithThem) {
    sync(erpPage({"K1"}, 5.0, 10.0));
    wait(db().customStatement("DELETE FROM publicaciones_pendientes_table"));
    wait(db().customStatement("CREATE TRIGGER refuse_marks BEFORE INSERT ON publicaciones_pendientes_table "
                              "WHEN NEW.clave_articulo = 'K2' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    const QString stored = "SELECT a.clave, p.precio FROM articulos_table a LEFT JOIN precios_articulos_table p "
                           "ON p.clave_articulo = a.clave ORDER BY a.clave";
    struct Case {
        const char *name;
        std::vector<Articulo> page;
        bool rowFailureReported;
    };
    const Case cases[] = {
        {"marks refused", erpPage({"K1", "K2", "K3"}, 5.0, 11.0), false},
        {"a row refused after the marked ones", erpPage({"K1", "K2", QString(51, 'x')}, 5.0, 11.0), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SqliteError error = errorOf(dao().syncFromVelnor(c.page, empresa, sucursal));
        EXPECT_EQ(error.text().contains("Must at most be 50 characters long."), c.rowFailureReported)
            << error.text().toStdString();
        EXPECT_EQ(error.text().contains("disco lleno"), !c.rowFailureReported) << error.text().toStdString();
        EXPECT_EQ(rows(stored), QStringList{"K1|10"});
        EXPECT_EQ(rows("SELECT count(*) FROM publicaciones_pendientes_table"), QStringList{"0"});
    }
    wait(db().customStatement("DROP TRIGGER refuse_marks"));
    sync(erpPage({"K1", "K2", "K3"}, 5.0, 11.0));
    EXPECT_EQ(rows(stored), QStringList({"K1|11", "K2|11", "K3|11"}));
    EXPECT_EQ(rows("SELECT clave_articulo || tipo FROM publicaciones_pendientes_table ORDER BY id"),
              QStringList({"K1P", "K2E", "K2P", "K3E", "K3P"}));
}

TEST_F(ArticuloDaoTest, KnownArticleWhoseRewriteChangesNoRowRaisesAfterItsEntries) {
    sync({erp("R1", 5.0, 10.0)});
    // A row that refuses updates stands for one that vanished between look-up and write.
    wait(db().customStatement("CREATE TRIGGER hold BEFORE UPDATE ON articulos_table BEGIN SELECT RAISE(IGNORE); END"));
    Articulo renamed = erp("R1", 6.0, 11.0);
    renamed.nombre = "Art R1 nuevo"; // a known row that changed is written again
    const SqliteError error = errorOf(dao().syncFromVelnor({renamed}, empresa, sucursal));
    EXPECT_EQ(error.text(), "Error updating article with clave R1");
    EXPECT_EQ(rows("SELECT existencia FROM existencias_articulo_table"), QStringList{"6"});
    EXPECT_EQ(rows("SELECT precio FROM precios_articulos_table"), QStringList{"11"});
}

// A known row that the upsert would leave as it is (all but the time of the write) is not
// written again, so the stock and price triggers do not run; any real change still is.
TEST_F(ArticuloDaoTest, KnownRowsAreWrittenOnlyWhenSomethingChanges) {
    struct Case {
        const char *name;
        QString before;     // a change of the stored rows, as SQL (empty: none)
        Articulo page;      // what the ERP sends for "W1"
        QStringList writes; // tables whose row of W1 was written
        QString stored;     // precio|precio_anterior|existencia|exist_anterior|nombre|bulk
    };
    const auto renamed = [] {
        Articulo a = erp("W1");
        a.nombre = "Otro nombre";
        return a;
    };
    const std::vector<Case> cases = {
        {"nothing differs", "", erp("W1"), {}, "10|10|5|5|Art W1|1"},
        {"new price", "", erp("W1", 5.0, 12.0), {"precios"}, "12|10|5|5|Art W1|1"},
        {"new stock", "", erp("W1", 7.0, 10.0), {"existencias"}, "10|10|7|5|Art W1|1"},
        {"new name", "", renamed(), {"articulos"}, "10|10|5|5|Otro nombre|1"},
        // A change not yet taken by a later upsert is shifted, even when the value is the same.
        {"pending price",
         "UPDATE precios_articulos_table SET precio_anterior = 8.0",
         erp("W1"),
         {"precios"},
         "10|10|5|5|Art W1|1"},
        // A replace sets `bulk` back to its default.
        {"bulk cleared", "UPDATE articulos_table SET bulk = 0", erp("W1"), {"articulos"}, "10|10|5|5|Art W1|1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *table : {"articulos", "existencias", "precios"})
            wait(db().customStatement("DROP TRIGGER IF EXISTS count_" + QString::fromLatin1(table)));
        wait(db().customStatement("DELETE FROM articulos_table"));
        wait(db().customStatement("DELETE FROM existencias_articulo_table"));
        wait(db().customStatement("DELETE FROM precios_articulos_table"));
        wait(db().customStatement("DROP TABLE IF EXISTS writes"));
        sync({erp("W1")});
        sync({erp("W1")}); // stored and previous values now agree
        if (!c.before.isEmpty())
            wait(db().customStatement(c.before));
        wait(db().customStatement("CREATE TABLE writes (tabla TEXT)"));
        for (const char *table : {"articulos", "existencias", "precios"}) {
            const QString t = QString::fromLatin1(table);
            const QString full = t == "articulos"     ? "articulos_table"
                                 : t == "existencias" ? "existencias_articulo_table"
                                                      : "precios_articulos_table";
            wait(db().customStatement("CREATE TRIGGER count_" + t + " BEFORE UPDATE ON " + full +
                                      " BEGIN INSERT INTO writes VALUES ('" + t + "'); END"));
        }
        AppLogger::instance().clearHistory();
        EXPECT_EQ(sync({c.page}), 0);
        EXPECT_EQ(rows("SELECT DISTINCT tabla FROM writes ORDER BY tabla"), c.writes);
        EXPECT_EQ(rows("SELECT p.precio, p.precio_anterior, e.existencia, e.exist_anterior, a.nombre, a.bulk FROM "
                       "precios_articulos_table p, existencias_articulo_table e, articulos_table a"),
                  QStringList{c.stored});
        EXPECT_EQ(logLines(), QStringList{"INFO|W1|ARTICULO YA SINCRONIZADO: W1 - " + *c.page.nombre});
    }
}

// A known row that changed gets only its changed columns (and the time of the write) written:
// the key columns, and the indexes and triggers that follow them, are left alone, while the
// previous values still move as the whole replace moves them.
TEST_F(ArticuloDaoTest, KnownRowsWriteOnlyTheirChangedColumns) {
    sync({erp("K1", 5.0, 10.0)});
    wait(db().customStatement("CREATE TABLE writes (tabla TEXT)"));
    const std::vector<std::pair<QString, QString>> keyColumns = {
        {"articulos_table", "empresa_api_id, sucursal_api_id, clave, sku, clave_categoria"},
        {"existencias_articulo_table", "empresa_api_id, sucursal_api_id, clave_articulo, clave_almacen"},
        {"precios_articulos_table", "empresa_api_id, sucursal_api_id, clave_articulo, clave_lista_precio"}};
    for (const auto &[table, columns] : keyColumns)
        wait(db().customStatement("CREATE TRIGGER keys_" + table + " AFTER UPDATE OF " + columns + " ON " + table +
                                  " BEGIN INSERT INTO writes VALUES ('" + table + "'); END"));
    Articulo changed = erp("K1", 7.0, 12.0);
    changed.nombre = "Otro nombre";
    EXPECT_EQ(sync({changed}), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM writes"), QStringList{"0"});
    const QString read = "SELECT p.precio, p.precio_anterior, e.existencia, e.exist_anterior, a.nombre FROM "
                         "precios_articulos_table p, existencias_articulo_table e, articulos_table a";
    EXPECT_EQ(rows(read), QStringList{"12|10|7|5|Otro nombre"});
    // A value that stays while its previous one is behind moves the previous one only.
    sync({erp("K1", 7.0, 13.0)});
    EXPECT_EQ(rows(read), QStringList{"13|12|7|7|Art K1"});
    EXPECT_EQ(rows("SELECT count(*) FROM writes"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT clave_articulo, tipo, clave FROM publicaciones_pendientes_table ORDER BY id"),
              QStringList({"K1|E|DEFAULT", "K1|P|L1"}));
}

// The difference pages of a pass (1, 2, 3...) continue after the last row of the page before;
// a page asked for out of turn is counted from the start, and both give the same rows.
TEST_F(ArticuloDaoTest, DifferencePagesInTurnAndOutOfTurnAgree) {
    QStringList claves;
    for (int i = 1; i <= 120; ++i)
        claves << QString("Q%1").arg(i, 3, 10, QChar('0'));
    sync(erpPage(claves));
    // Rows in between that do not take part: marked updated or deleted.
    for (const QString clave : {"Q010", "Q060", "Q061"}) {
        auto a = wait(dao().getByClave(clave, sucursal, empresa));
        if (clave == "Q010")
            a->actualizado = true;
        else
            a->eliminado = true;
        ASSERT_TRUE(wait(dao().save(*a)));
    }
    const auto keysOf = [](const std::vector<ArticuloSimple> &page) {
        QStringList out;
        for (const ArticuloSimple &s : page)
            out << s.clave.value_or("null");
        return out;
    };
    std::vector<QStringList> inTurn;
    for (int page = 1; page <= 4; ++page)
        inTurn.push_back(keysOf(wait(dao().getDiferencias(empresa, page, sucursal, false))));
    ASSERT_EQ(inTurn[0].size(), 50);
    ASSERT_EQ(inTurn[1].size(), 50);
    ASSERT_EQ(inTurn[2].size(), 17);
    EXPECT_TRUE(inTurn[3].isEmpty());
    EXPECT_EQ(inTurn[0].front(), "Q001");
    EXPECT_EQ(inTurn[1].front(), "Q052");
    EXPECT_EQ(inTurn[2].front(), "Q104");
    for (int page : {3, 1, 2, 2, 4}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(keysOf(wait(dao().getDiferencias(empresa, page, sucursal, false))), inTurn[size_t(page - 1)]);
    }
    // The partial pages keep their own place.
    EXPECT_TRUE(wait(dao().getDiferencias(empresa, 2, sucursal, true)).empty());
}

TEST_F(ArticuloDaoTest, KeyTwiceInOnePageIsNewThenKnown) {
    EXPECT_EQ(sync({erp("T1", 5.0, 10.0), erp("T1", 6.0, 12.0)}), 1);
    EXPECT_EQ(logLines(), QStringList({"INFO|T1|NUEVO ARTICULO SINCRONIZADO: T1 - Art T1",
                                       "INFO|T1|ARTICULO YA SINCRONIZADO: T1 - Art T1"}));
    EXPECT_EQ(rows("SELECT count(*) FROM articulos_table"), QStringList{"1"});
    // The second write of the page saw the first one's values as the stored ones.
    EXPECT_EQ(rows("SELECT p.precio, p.precio_anterior, e.existencia, e.exist_anterior FROM "
                   "precios_articulos_table p, existencias_articulo_table e"),
              QStringList{"12|10|6|5"});
}

TEST_F(ArticuloDaoTest, TwoStoredStockRowsForOneWarehouseFailThePageAtThatArticle) {
    sync(erpPage({"S1", "S2"}));
    wait(db().customStatement("INSERT INTO existencias_articulo_table (empresa_api_id, sucursal_api_id, "
                              "clave_articulo, clave_almacen, existencia) VALUES (1, 2, 'S2', 'DEFAULT', 1.0)"));
    const SqliteError error = errorOf(dao().syncFromVelnor(erpPage({"S1", "S2"}, 7.0, 10.0), empresa, sucursal));
    EXPECT_EQ(error.kind(), SqliteErrorKind::notSingle);
    EXPECT_EQ(rows("SELECT clave_articulo, existencia FROM existencias_articulo_table ORDER BY id"),
              QStringList({"S1|7", "S2|5", "S2|1"}));
}

TEST_F(ArticuloDaoTest, DifferencePagesOfFiftyWithSumsAndWarnings) {
    QStringList claves;
    for (int i = 1; i <= 60; ++i)
        claves << QString("P%1").arg(i, 2, 10, QChar('0'));
    sync(erpPage(claves));
    sync(erpPage(claves)); // the same values again: nothing differs
    // Two changes: a price of P02, the stock of P51 in two warehouses (one unchanged row too).
    sync({erp("P02", 5.0, 11.0)});
    wait(db().customStatement("UPDATE existencias_articulo_table SET existencia = 2.5, exist_anterior = 5.0 "
                              "WHERE clave_articulo = 'P51'"));
    wait(db().customStatement("INSERT INTO existencias_articulo_table (empresa_api_id, sucursal_api_id, "
                              "clave_articulo, clave_almacen, existencia, exist_anterior) VALUES "
                              "(1, 2, 'P51', 'W2', 2.5, 0.0), (1, 2, 'P51', 'W3', 1.0, 1.0)"));
    AppLogger::instance().clearHistory();

    const auto first = wait(dao().getDiferencias(empresa, 1, sucursal, false));
    ASSERT_EQ(first.size(), 50u);
    EXPECT_EQ(*first[0].clave, "P01");
    EXPECT_FALSE(first[0].diferenciaExistencia || first[0].diferenciaPrecio);
    EXPECT_FALSE(first[0].existenciaPublicaciones.has_value());
    EXPECT_EQ(first[0].empresaId, empresa);
    EXPECT_EQ(first[0].sku, std::optional<QString>("SKU-P01"));
    EXPECT_TRUE(first[1].diferenciaPrecio);
    EXPECT_FALSE(first[1].diferenciaExistencia);
    EXPECT_EQ(first[1].precio, 11.0);
    ASSERT_EQ(first[1].preciosPublicacion->size(), 1u);
    EXPECT_EQ(first[1].preciosPublicacion->front().claveListaPrecio, std::optional<QString>("L1"));

    const auto second = wait(dao().getDiferencias(empresa, 2, sucursal, false));
    ASSERT_EQ(second.size(), 10u);
    EXPECT_TRUE(second[0].diferenciaExistencia);
    EXPECT_EQ(second[0].existencias, 5.0); // 2.5 + 2.5; the unchanged row is neither listed nor summed
    EXPECT_EQ(second[0].existenciaPublicaciones->size(), 2u);
    EXPECT_TRUE(wait(dao().getDiferencias(empresa, 3, sucursal, false)).empty());

    EXPECT_EQ(logLines(), QStringList({"WARNING|P02|CAMBIOS DE PRECIO RECIBIDOS: P02 = 11.0",
                                       "WARNING|P51|CAMBIOS DE EXISTENCIA RECIBIDOS: P51 = 5.0"}));
}

TEST_F(ArticuloDaoTest, DifferencesSkipUpdatedDeletedAndNonPartialArticles) {
    sync(erpPage({"U1", "U2", "U3", "U4"}));
    auto u1 = wait(dao().getByClave("U1", sucursal, empresa));
    u1->actualizado = true;
    wait(dao().save(*u1));
    auto u2 = wait(dao().getByClave("U2", sucursal, empresa));
    u2->eliminado = true;
    wait(dao().save(*u2));
    auto u3 = wait(dao().getByClave("U3", sucursal, empresa));
    u3->syncParcial = "S";
    wait(dao().save(*u3));
    EXPECT_EQ(keys({}), QStringList{});
    QStringList all;
    for (const auto &s : wait(dao().getDiferencias(empresa, 1, sucursal, false)))
        all << *s.clave;
    EXPECT_EQ(all, QStringList({"U3", "U4"}));
    QStringList partial;
    for (const auto &s : wait(dao().getDiferencias(empresa, 1, sucursal, true)))
        partial << *s.clave;
    EXPECT_EQ(partial, QStringList{"U3"});
}

TEST_F(ArticuloDaoTest, ListFiltersPagesAndSearch) {
    sync({erp("POS", 3.0), erp("NEG", -1.0), erp("ZERO", 0.0), erp("NONE", std::nullopt), erp("BOTH", 4.0)});
    // A second stock row for BOTH, negative; a NULL stock for a row of ZERO's twin.
    wait(db().customStatement("INSERT INTO existencias_articulo_table (empresa_api_id, sucursal_api_id, "
                              "clave_articulo, clave_almacen, existencia) VALUES (1, 2, 'BOTH', 'W2', -2.0), "
                              "(1, 2, 'ZERO', 'W2', NULL)"));
    auto list = [&](Existencias filter) {
        QStringList out = keys(wait(dao().getList(empresa, 20, 1, sucursal, false, {.existencias = filter})));
        out.sort();
        return out;
    };
    EXPECT_EQ(list(Existencias::todas), QStringList({"BOTH", "NEG", "NONE", "POS", "ZERO"}));
    EXPECT_EQ(list(Existencias::si), QStringList({"BOTH", "POS"}));
    EXPECT_EQ(list(Existencias::no), QStringList({"BOTH", "NEG", "NONE", "ZERO"}));
    EXPECT_EQ(list(Existencias::negativa), QStringList({"BOTH", "NEG"}));
    EXPECT_EQ(list(Existencias::conflicto), QStringList({"NONE", "ZERO"}));
    EXPECT_TRUE(wait(dao().getList(empresa, 20, 1, 99, false, {.existencias = Existencias::si})).empty());

    const auto page = wait(dao().getList(empresa, 2, 0, sucursal, false));
    EXPECT_EQ(keys(page), QStringList({"POS", "NEG"})); // page 0 is the first page, id order
    EXPECT_EQ(page[0].existenciaPublicaciones->size(), 1u);
    EXPECT_FALSE(wait(dao().getList(empresa, 1, 4, sucursal, false))[0].existenciaPublicaciones.has_value());
    EXPECT_EQ(keys(wait(dao().getList(empresa, 2, -4, sucursal, false))), QStringList({"POS", "NEG"}));

    EXPECT_EQ(keys(wait(dao().getList(empresa, 20, 1, sucursal, false, {.nombre = "art z"}))), QStringList{"ZERO"});
    EXPECT_EQ(keys(wait(dao().getList(empresa, 20, 1, sucursal, false, {.nombre = "sku-b"}))), QStringList{"BOTH"});
    // "%" in the search text matches any run of characters.
    EXPECT_EQ(keys(wait(dao().getList(empresa, 20, 1, sucursal, false, {.nombre = "p%s"}))), QStringList{"POS"});
    EXPECT_EQ(wait(dao().getList(empresa, 20, 1, sucursal, false, {.claveCategoria = "OTHER"})).size(), 0u);
    EXPECT_EQ(wait(dao().getList(empresa, 20, 1, sucursal, false, {.claveCategoria = ""})).size(), 5u);
    EXPECT_EQ(wait(dao().getList(empresa, 20, 1, sucursal, false, {.actualizado = true})).size(), 0u);
    EXPECT_EQ(wait(dao().count(empresa, sucursal)), 5);
    EXPECT_EQ(wait(dao().count(empresa, sucursal, true)), 0);
}

TEST_F(ArticuloDaoTest, LookUpBySaveAndDeletedFlag) {
    sync({erp("L1", 5.0, 10.0)});
    wait(db().customStatement("INSERT INTO precios_articulos_table (empresa_api_id, sucursal_api_id, clave_articulo, "
                              "clave_lista_precio, precio) VALUES (1, 2, 'L1', 'L2', 20.0), (1, 2, 'L10', 'L1', 1.0)"));
    auto found = wait(dao().getByClave("L1", sucursal, empresa));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->existenciaPublicaciones->size(), 1u);
    EXPECT_EQ(found->preciosPublicacion->size(), 2u); // not the rows of L10
    EXPECT_EQ(found->esPaquete, "N");
    EXPECT_EQ(found->estatus, std::optional<QString>("A"));
    EXPECT_EQ(found->clavesEtiqueta, std::optional<QStringList>(QStringList{"T1"}));

    found->eliminado = true;
    found->esPaquete = "S";
    const auto saved = wait(dao().save(*found));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->esPaquete, "S");
    const auto deleted = wait(dao().getByClave("L1", sucursal, empresa, true));
    ASSERT_TRUE(deleted);
    EXPECT_FALSE(deleted->eliminado); // the record reports false whatever the row holds
    EXPECT_EQ(wait(dao().count(empresa, sucursal)), 0);

    Articulo ghost = *found;
    ghost.id = 42;
    EXPECT_FALSE(wait(dao().save(ghost)).has_value());

    // A stored tag list that is not a JSON array fails the read of that article.
    wait(db().customStatement("UPDATE articulos_table SET clave_etiqueta = 'not json'"));
    const SqliteError error = errorOf(dao().getByClave("L1", sucursal, empresa, true));
    EXPECT_TRUE(error.text().startsWith("Las etiquetas guardadas del artículo L1")) << error.text().toStdString();
}

// Each written row that differs is pending (in the upsert's transaction) until a push of its
// stored value is accepted; a value written after the push keeps its row pending, and rows of
// articles kept by hand or withdrawn are not read.
TEST_F(ArticuloDaoTest, ChangedRowsStayPendingUntilTheirStoredValueIsCleared) {
    PendientePublicacionDao pending(db());
    auto page = [&] { return wait(pending.getPage(empresa, sucursal, false, std::nullopt)); };
    sync({erp("A1", 10.0, 100.0), erp("A2", 0.0, 0.0)});
    EXPECT_EQ(rows("SELECT clave_articulo, tipo, clave FROM publicaciones_pendientes_table ORDER BY id"),
              QStringList({"A1|E|DEFAULT", "A1|P|L1"})); // A2's zeros equal their previous 0.0
    PaginaPendientes first = page();
    ASSERT_EQ(first.articulos.size(), 1u);
    const ArticuloSimple pushed = first.articulos.front();
    EXPECT_EQ(pushed.existencias, 10.0);
    EXPECT_EQ(pushed.precio, 100.0);
    EXPECT_EQ(pushed.sku, QStringLiteral("SKU-A1"));

    // The stock changes before the push is accepted: only the price mark goes.
    sync({erp("A1", 12.0, 100.0)});
    wait(pending.clear(pushed, empresa, sucursal));
    EXPECT_EQ(rows("SELECT tipo FROM publicaciones_pendientes_table"), QStringList({"E"}));
    const PaginaPendientes second = page();
    ASSERT_EQ(second.articulos.size(), 1u);
    EXPECT_TRUE(second.articulos.front().diferenciaExistencia);
    EXPECT_FALSE(second.articulos.front().diferenciaPrecio);
    EXPECT_EQ(second.articulos.front().existencias, 12.0);

    // An article kept by hand keeps its mark but is not read.
    wait(db().customStatement("UPDATE articulos_table SET actualizado = 1 WHERE clave = 'A1'"));
    EXPECT_TRUE(page().articulos.empty());
    wait(db().customStatement("UPDATE articulos_table SET actualizado = 0 WHERE clave = 'A1'"));

    // An unchanged sync marks nothing; clearing the current value leaves nothing pending.
    sync({erp("A1", 12.0, 100.0)});
    wait(pending.clear(second.articulos.front(), empresa, sucursal));
    EXPECT_TRUE(page().articulos.empty());
    EXPECT_EQ(rows("SELECT count(*) FROM publicaciones_pendientes_table"), QStringList({"0"}));
}

// The marks of a page keep the order (and so the numbers) in which its rows were written, however
// many there are; a mark that waits already is not written again and takes no number.
TEST_F(ArticuloDaoTest, PendingMarksKeepTheirOrderAndNumbers) {
    QStringList claves;
    QStringList marks;
    for (int i = 0; i < 70; ++i) {
        claves << QString("M%1").arg(i, 2, 10, QChar('0'));
        marks << claves.last() + "|E" << claves.last() + "|P";
    }
    const QString read = "SELECT clave_articulo || '|' || tipo FROM publicaciones_pendientes_table ORDER BY id";
    const QString sequence = "SELECT seq FROM sqlite_sequence WHERE name = 'publicaciones_pendientes_table'";
    sync(erpPage(claves, 5.0, 10.0));
    EXPECT_EQ(rows(read), marks);
    EXPECT_EQ(rows(sequence), QStringList{"140"});

    // Every price changes again while its mark still waits.
    sync(erpPage(claves, 5.0, 11.0));
    EXPECT_EQ(rows(read), marks);
    EXPECT_EQ(rows(sequence), QStringList{"140"});

    // One mark went (the push was accepted): the next change marks that row alone.
    wait(
        db().customStatement("DELETE FROM publicaciones_pendientes_table WHERE clave_articulo = 'M05' AND tipo = 'P'"));
    sync(erpPage(claves, 5.0, 12.0));
    EXPECT_EQ(rows("SELECT id, clave_articulo, tipo FROM publicaciones_pendientes_table WHERE clave_articulo = 'M05' "
                   "ORDER BY id"),
              QStringList({"11|M05|E", "141|M05|P"}));
    EXPECT_EQ(rows(sequence), QStringList{"141"});
}

} // namespace
} // namespace corvane::test
