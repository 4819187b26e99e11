// The statement forms every data-access object stands on: the write check and its
// texts, insert with RETURNING, replace, single-row reads, ordering, the two triggers.
#include "sqlite_fixture.h"

#include "store/sqlite/ordering_term.h"
#include "store/sqlite/partial_row.h"
#include "store/sqlite/tables/articulos_table.h"
#include "store/sqlite/tables/categoria_table.h"
#include "store/sqlite/tables/configuraciones_table.h"
#include "store/sqlite/tables/documentos_folios_origen_table.h"
#include "store/sqlite/tables/empresas_table.h"
#include "store/sqlite/tables/existencias_articulo_table.h"
#include "store/sqlite/tables/precios_articulos_table.h"

namespace corvane::test {
namespace {

// Drives the write layer directly, below the data-access objects: a test fills a PartialRow, hands
// it to a SqlSession inside db().run, and reads the outcome back as a row, a count or an error.
// Column checks run before the SQL and end in an invalidData error, while broken unique keys come
// back from SQLite as constraint errors. The article built here holds the columns an article
// insert requires; tests add to it or spoil it to reach one rule at a time. The last tests turn to
// text forms, change detection and text binding.
PartialRow article(const QString &clave) {
    PartialRow row(CorvaneSchema::articulosTable());
    row.set("empresa_api_id", qint64(1)).set("sucursal_api_id", qint64(2)).set("clave", clave);
    return row;
}

class WriteCheckTest : public SqliteTest {
protected:
    // Runs `fn` on the worker and gives the invalid-data error text it ends with.
    template <typename Fn> QString refusal(Fn fn) {
        // The failure is expected to come out of the finished run. A wrong error kind marks the
        // test as failed, but the text is still returned, so the caller's comparison also reports.
        const SqliteError error = errorOf(db().run(std::move(fn)));
        EXPECT_EQ(error.kind(), SqliteErrorKind::invalidData);
        return error.text();
    }
    // Gives the count as text, which is why callers compare it with "0" or "3".
    QString count(const QString &table) {
        return wait(db().customSelect("SELECT count(*) FROM " + table)).first().value(0).toString();
    }
};

TEST_F(WriteCheckTest, RefusalTextNamesEachFailedColumnInOrder) {
    PartialRow row(CorvaneSchema::categoriaTable());
    // The category key is left out on purpose; it is the one required column missing, so the text
    // must hold a single bullet.
    row.set("nombre", QString("Ropa")).set("sucursal_api_id", qint64(2)).set("empresa_api_id", qint64(1));
    // The row is captured by value, since the function runs on the worker. The refusal text prints
    // absent columns as well as set ones, in the table's column order.
    const QString text = refusal([row](SqlSession &s) { s.insert(row); });
    EXPECT_EQ(text, "Sorry, CategoriaTableCompanion(id: Value.absent(), claveCategoria: Value.absent(), "
                    "nombre: Value(Ropa), sucursalApiId: Value(2), empresaApiId: Value(1), "
                    "fechaCreacion: Value.absent(), fechaActualizacion: Value.absent()) "
                    "cannot be used for that because: \n"
                    "• claveCategoria: This value was required, but isn't present\n");
    // The refusal comes before the insert, so the table stays empty.
    EXPECT_EQ(count("categoria_table"), "0");

    // Three faults in one row: a key of 51 characters, a two-character flag and a NULL company.
    // The check goes on after the first fault and lists them in column order, not in the order
    // they were set here. A column set to NULL gets another text than a column left absent.
    PartialRow two = article(QString(51, QChar('x')));
    two.set("sync_parcial", QString("SS")).setNull("empresa_api_id");
    const QString both = refusal([two](SqlSession &s) { s.insert(two); });
    EXPECT_TRUE(both.endsWith("because: \n"
                              "• empresaApiId: This column is not nullable and doesn't have a default value. Null "
                              "fields thus can't be inserted.\n"
                              "• clave: Must at most be 50 characters long.\n"
                              "• syncParcial: Must at most be 1 characters long.\n"))
        << both.toStdString();
}

TEST_F(WriteCheckTest, LengthBoundsCountUtf16UnitsInclusively) {
    struct Case {
        QString clave;
        QString nombre;
        QString syncParcial;
        QString refusedWith; // empty: stored
    };
    // As UTF-8 this text takes 1000 bytes, yet it must pass a bound of 500, which shows that bytes
    // are not what is counted.
    const QString accented = QString(500, QChar(0x00E9)); // é counts as one
    // The cases stand on both sides of each bound: 50 and 51 for the key, 500 and 501 for the
    // name. The key also has a lower bound of 1, while the flag has just an upper one, so an empty
    // flag is stored.
    const std::vector<Case> cases{
        {"", "n", "N", "• clave: Must at least be 1 characters long."},
        {QString(50, 'k'), "n", "N", ""},
        {QString(51, 'k'), "n", "N", "• clave: Must at most be 50 characters long."},
        {"K500", accented, "N", ""},
        {"K501", accented + "e", "N", "• nombre: Must at most be 500 characters long."},
        {"KEMPTY", "n", "", ""},
        {"KTWO", "n", "SS", "• syncParcial: Must at most be 1 characters long."},
    };
    for (const Case &c : cases) {
        // Puts the start of the key in the failure message, so a failing case can be told from the
        // others.
        SCOPED_TRACE(c.clave.left(8).toStdString());
        PartialRow row = article(c.clave);
        row.set("nombre", c.nombre).set("sync_parcial", c.syncParcial);
        if (c.refusedWith.isEmpty()) {
            EXPECT_NO_THROW(wait(db().run([row](SqlSession &s) { return s.insert(row); })));
        } else {
            EXPECT_TRUE(refusal([row](SqlSession &s) { s.insert(row); }).contains(c.refusedWith));
        }
    }
    // The accepted cases are the 50-character key, K500 and KEMPTY; refused ones leave no row
    // behind.
    EXPECT_EQ(count("articulos_table"), "3");
}

TEST_F(WriteCheckTest, InsertReturnsTheStoredRowWithDefaults) {
    // The insert gives back the row as stored, so the generated id and the defaults can be checked
    // without a second read.
    const auto stored = wait(db().run([](SqlSession &s) { return s.insert(article("A1")); }));
    ASSERT_TRUE(stored);
    const ArticulosTableData row = ArticulosTableData::fromRow(*stored);
    EXPECT_EQ(row.id, 1);
    // None of these columns were set by article(): the values come from the defaults, and bulk is
    // the flag that starts as true.
    EXPECT_TRUE(row.bulk);
    EXPECT_FALSE(row.actualizado);
    EXPECT_FALSE(row.esPaquete);
    EXPECT_EQ(row.syncParcial, "N");
    EXPECT_FALSE(row.sku.has_value());
    // Stored times hold whole seconds and the clock moves on between write and check, hence the
    // tolerance of two seconds.
    EXPECT_LE(qAbs(row.fechaRegistro.secsTo(QDateTime::currentDateTime())), 2);
    EXPECT_TRUE(row.toString().startsWith("ArticulosTableData(id: 1, empresaApiId: 1, sucursalApiId: 2, "
                                          "clave: A1, sku: null, nombre: null, esPaquete: false, "))
        << row.toString().toStdString();
}

TEST_F(WriteCheckTest, ReplaceResetsDefaultedColumnsAndNeedsRequiredOnes) {
    PartialRow old = article("A1");
    // Both values differ from their defaults, so a replace that left them alone would be noticed.
    old.set("bulk", false).set("fecha_registro", QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    old.set("clave_categoria", QString("CAT"));
    wait(db().run([old](SqlSession &s) { return s.insert(old); }));

    PartialRow replace = article("A1");
    // The id picks the row to replace. Apart from it, just the required columns are given; bulk,
    // the registration date and the category key are left absent.
    replace.set("id", qint64(1));
    EXPECT_TRUE(wait(db().run([replace](SqlSession &s) { return s.replace(replace); })));
    const auto rows = wait(db().customSelect("SELECT * FROM articulos_table"));
    const ArticulosTableData row = ArticulosTableData::fromRow(rows.first());
    // An absent column with a default goes back to that default: bulk from false to true, and the
    // date from 2020 to now.
    EXPECT_TRUE(row.bulk);
    EXPECT_LE(qAbs(row.fechaRegistro.secsTo(QDateTime::currentDateTime())), 2);
    // A nullable column without default keeps what it held.
    EXPECT_EQ(row.claveCategoria, std::optional<QString>("CAT"));

    // The stored row does have a company, but a replace does not fall back on it: required columns
    // must be given again, as for an insert.
    PartialRow missing(CorvaneSchema::articulosTable());
    missing.set("id", qint64(1)).set("sucursal_api_id", qint64(2)).set("clave", QString("A1"));
    EXPECT_TRUE(refusal([missing](SqlSession &s) {
                    s.replace(missing);
                }).contains("• empresaApiId: This value was required, but isn't present"));

    // A replace whose id matches no row reports false and inserts nothing, so the count stays at
    // 1.
    PartialRow nobody = article("A9");
    nobody.set("id", qint64(99));
    EXPECT_FALSE(wait(db().run([nobody](SqlSession &s) { return s.replace(nobody); })));
    EXPECT_EQ(count("articulos_table"), "1");
}

TEST_F(WriteCheckTest, DateTimesDropMillisecondsAndReadBackLocal) {
    PartialRow row(CorvaneSchema::configuracionesTable());
    // The 456 milliseconds are there to be lost: the time is expected back as 07:08:09 exactly.
    const QDateTime written(QDate(2024, 5, 6), QTime(7, 8, 9, 456));
    row.set("empresa_api_id", qint64(1)).set("sucursal_api_id", qint64(1)).set("nombre", QString("X"));
    row.set("valor", QString("Y")).set("fecha_sincronizacion_inicial", written);
    const auto stored = wait(db().run([row](SqlSession &s) { return s.insert(row); }));
    const ConfiguracionesTableData data = ConfiguracionesTableData::fromRow(*stored);
    EXPECT_EQ(data.fechaSincronizacionInicial, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    // Equal instants compare equal in Qt whatever their time spec, so the local form needs a check
    // of its own.
    EXPECT_EQ(data.fechaSincronizacionInicial->timeSpec(), Qt::LocalTime);
}

TEST_F(WriteCheckTest, SingleRowReadFailsOnTwoRows) {
    // Two rows with the same company, branch and name are accepted by this table, which is what
    // makes a single-row read able to find two.
    wait(db().customStatement("INSERT INTO configuraciones_table (empresa_api_id, sucursal_api_id, nombre, valor) "
                              "VALUES (1, 1, 'X', 'a'), (1, 1, 'X', 'b')"));
    const SqliteError error = errorOf(db().run([](SqlSession &s) {
        // Two matches are an error rather than a silent pick of the first; no match is not an
        // error and gives an empty result, as the next read shows.
        return s.selectSingle("SELECT * FROM configuraciones_table WHERE nombre = ?", {QString("X")});
    }));
    EXPECT_EQ(error.kind(), SqliteErrorKind::notSingle);
    EXPECT_FALSE(wait(db().run([](SqlSession &s) {
                     return s.selectSingle("SELECT * FROM configuraciones_table WHERE nombre = 'none'");
                 })).has_value());
}

TEST_F(WriteCheckTest, ConstraintErrorsReachTheCallerAndWriteNothing) {
    wait(db().run([](SqlSession &s) { return s.insert(article("A1")); }));
    // Same company, branch and key as the stored article. The row passes the column checks, so it
    // is SQLite that refuses it.
    const SqliteError error = errorOf(db().run([](SqlSession &s) { return s.insert(article("A1")); }));
    EXPECT_EQ(error.kind(), SqliteErrorKind::constraint);
    EXPECT_TRUE(error.text().contains("UNIQUE constraint failed: articulos_table.clave")) << error.text().toStdString();
    // The branch is part of the unique key: A1 may exist once in branch 2 and once in branch 3.
    PartialRow otherBranch = article("A1");
    otherBranch.set("sucursal_api_id", qint64(3));
    EXPECT_NO_THROW(wait(db().run([otherBranch](SqlSession &s) { return s.insert(otherBranch); })));
    EXPECT_EQ(count("articulos_table"), "2");
}

TEST_F(WriteCheckTest, TriggersKeepThePreviousValueAndTolerateNullStock) {
    PartialRow price(CorvaneSchema::preciosArticulosTable());
    price.set("empresa_api_id", qint64(1)).set("sucursal_api_id", qint64(2)).set("clave_articulo", QString("A1"));
    price.set("clave_lista_precio", QString("L1")).set("precio", 10.0).set("precio_anterior", 0.0);
    wait(db().run([price](SqlSession &s) { return s.insert(price); }));
    // Joins both prices into one text so that a single comparison covers the pair; SQLite writes a
    // real number with its decimal part, hence "12.0".
    const QString read = "SELECT precio || '|' || precio_anterior FROM precios_articulos_table";
    PartialRow twelve = price;
    // The price goes from 10.0 to 12.0, so the previous price must end as 10.0 whatever the write
    // itself says, here 99.0.
    twelve.set("id", qint64(1)).set("precio", 12.0).set("precio_anterior", 99.0); // overwritten by the trigger
    wait(db().run([twelve](SqlSession &s) { return s.replace(twelve); }));
    EXPECT_EQ(wait(db().customSelect(read)).first().value(0).toString(), "12.0|10.0");
    // Writing 12.0 over 12.0 still moves the previous price: it becomes 12.0 and the earlier 10.0
    // is gone. The trigger does not wait for a real change of price.
    wait(db().run([twelve](SqlSession &s) { return s.replace(twelve); }));
    EXPECT_EQ(wait(db().customSelect(read)).first().value(0).toString(), "12.0|12.0");

    // A1 starts with a stock and A2 with NULL, to take the stock trigger through an ordinary old
    // value and a missing one.
    wait(db().customStatement("INSERT INTO existencias_articulo_table (empresa_api_id, sucursal_api_id, "
                              "clave_articulo, clave_almacen, existencia) VALUES (1, 2, 'A1', 'W', 5.0), "
                              "(1, 2, 'A2', 'W', NULL)"));
    // Same value: the previous value still follows it.
    wait(db().customStatement("UPDATE existencias_articulo_table SET existencia = 5.0 WHERE clave_articulo = 'A1'"));
    // A NULL stock no longer breaks the update (the previous value becomes 0.0).
    EXPECT_EQ(wait(db().customStatement("UPDATE existencias_articulo_table SET existencia = 3.0 "
                                        "WHERE clave_articulo = 'A2'")),
              1);
    // Ordering by id puts A1 first and A2 second, as they were inserted.
    const auto rows = wait(db().customSelect("SELECT exist_anterior FROM existencias_articulo_table ORDER BY id"));
    EXPECT_EQ(rows[0].value(0).toDouble(), 5.0);
    EXPECT_EQ(rows[1].value(0).toDouble(), 0.0);
}

TEST_F(WriteCheckTest, JoinedReadUsesThePrefixAndAnEmptyJoinGivesNoRecord) {
    wait(db().customStatement("INSERT INTO existencias_articulo_table (empresa_api_id, sucursal_api_id, "
                              "clave_articulo, clave_almacen, existencia) VALUES (1, 2, 'A1', 'W', 7.5)"));
    // The alias becomes the prefix of the selected column names, so the SQL below must join the
    // table under exactly this name.
    const SqlTable stock = CorvaneSchema::existenciasArticuloTable().aliased("existencias");
    EXPECT_EQ(stock.alias(), "existencias");
    // The alias counts in the comparison: the same table under another name is not equal, while
    // two copies with the same alias are.
    EXPECT_FALSE(stock == CorvaneSchema::existenciasArticuloTable());
    EXPECT_TRUE(stock == CorvaneSchema::existenciasArticuloTable().aliased("existencias"));
    // The keys A1 and B9 stand on the left side. B9 has no stock, so the outer join still gives
    // its row, with the stock columns NULL.
    const auto rows = wait(db().customSelect("SELECT " + stock.selectList() +
                                             " FROM (SELECT 'A1' AS k UNION ALL SELECT 'B9') "
                                             "LEFT OUTER JOIN existencias_articulo_table \"existencias\" "
                                             "ON \"existencias\".clave_articulo = k ORDER BY k"));
    ASSERT_EQ(rows.size(), 2);
    // The prefix leads fromRow to the aliased columns, so a stock record can be read out of a
    // wider joined row.
    EXPECT_EQ(ExistenciasArticuloTableData::fromRow(rows[0], "existencias").existencia, 7.5);
    EXPECT_TRUE(rows[0].has("existencias.existencia"));
    // A row whose prefixed columns are all NULL means that the join found nothing. Testing this
    // first keeps a reader from building a record out of fallback values.
    EXPECT_TRUE(RowReader(rows[1], stock, "existencias").allNull());
}

TEST_F(WriteCheckTest, RowRecordsCompareHashAndPrint) {
    CategoriaTableData a;
    a.id = 3;
    a.claveCategoria = "C";
    a.nombre = "N";
    a.fechaCreacion = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    CategoriaTableData b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // QDateTime itself calls these two equal because the instant is the same. The record
    // comparison is stricter and also tells local time from UTC.
    b.fechaCreacion = a.fechaCreacion.toUTC(); // same instant, other zone
    EXPECT_FALSE(a == b);
    // Fields never set print their starting values, 0 for the numbers and null for the missing
    // date; dates print with milliseconds.
    EXPECT_EQ(a.toString(), "CategoriaTableData(id: 3, claveCategoria: C, nombre: N, sucursalApiId: 0, "
                            "empresaApiId: 0, fechaCreacion: 2024-01-02 03:04:05.000, fechaActualizacion: null)");
}

TEST_F(WriteCheckTest, SecretsNeverReachATextForm) {
    // Company and branch are left out so that the insert is refused, because the refusal text
    // quotes the values of the row.
    PartialRow setting(CorvaneSchema::configuracionesTable());
    setting.set("nombre", QString("PASSWORD")).set("valor", QString("s3cr3t-value"));
    const QString text = refusal([setting](SqlSession &s) { s.insert(setting); });
    EXPECT_FALSE(text.contains("s3cr3t")) << text.toStdString();
    // The column still appears as set; just its content is replaced by stars.
    EXPECT_TRUE(text.contains("valor: Value(***)"));

    // Whether a setting's value is hidden depends on the setting's name: the value under
    // ACCESS_TOKEN is masked, the one under EMAIL is printed.
    ConfiguracionesTableData data;
    data.nombre = "ACCESS_TOKEN";
    data.valor = "eyJ-token";
    EXPECT_FALSE(data.toString().contains("eyJ"));
    data.nombre = "EMAIL";
    data.valor = "a@b.c";
    EXPECT_TRUE(data.toString().contains("valor: a@b.c"));

    // Here the columns themselves are secret, so password and token are masked with no name to
    // decide it.
    EmpresasTableData empresa;
    empresa.password = "pw";
    empresa.token = "tk";
    EXPECT_TRUE(empresa.toString().contains("password: ***, token: ***"));
}

TEST_F(WriteCheckTest, SalesAndLinkTableBoundsAndUniqueKeys) {
    // The folio is a QVariant so that a test can choose between NULL, by an invalid variant, and
    // an empty text, which the unique key treats differently.
    auto sale = [](const QString &noOrden, const QVariant &folio, const QString &registrado) {
        PartialRow row(CorvaneSchema::ventasTable());
        row.set("empresa_api_id", qint64(1)).set("sucursal_api_id", qint64(2)).set("no_orden", noOrden);
        row.set("folio", folio).set("descuento_importe", 0.0).set("estatus", QString("P"));
        row.set("fecha_registro", QDateTime::currentDateTime());
        // An empty argument leaves the column absent, so its default applies; setting "" would
        // store an empty text instead.
        if (!registrado.isEmpty())
            row.set("registrado", registrado);
        return row;
    };
    // Gives back the unfinished call, so each check can choose wait for success or errorOf for a
    // refusal.
    auto insert = [&](const PartialRow &row) { return db().run([row](SqlSession &s) { return s.insert(row); }); };
    EXPECT_NO_THROW(wait(insert(sale(QString(50, 'o'), QVariant(), "S"))));
    EXPECT_TRUE(errorOf(insert(sale(QString(51, 'o'), QVariant(), "")))
                    .text()
                    .contains("• noOrden: Must at most be 50 characters long."));
    EXPECT_TRUE(errorOf(insert(sale("R", QVariant(), "SI"))).text().contains("• registrado: Must at most be 1"));
    EXPECT_NO_THROW(wait(insert(sale("N2", QVariant(), "N")))); // a second NULL folio
    // At this level an empty folio is stored as a value like any other: the second "" collides
    // with the first, whereas NULL folios may repeat.
    EXPECT_NO_THROW(wait(insert(sale("E1", QString(""), ""))));
    EXPECT_EQ(errorOf(insert(sale("E2", QString(""), ""))).kind(), SqliteErrorKind::constraint);
    // The folio X is free and the company is new, so the repeated order number N2 is the one thing
    // left that can collide.
    PartialRow moved = sale("N2", QString("X"), "");
    moved.set("empresa_api_id", qint64(9));
    EXPECT_EQ(errorOf(insert(moved)).kind(), SqliteErrorKind::constraint); // the order number, whatever the company

    auto link = [&](const QString &folio) {
        // Goes through the companion, so the bounds are checked on the row that it produces from
        // its set fields.
        const PartialRow row = DocumentosFoliosorigenTableCompanion::insert(1, folio).toPartialRow();
        return db().run([row](SqlSession &s) { return s.insert(row); });
    };
    EXPECT_NO_THROW(wait(link(QString(10, 'f'))));
    EXPECT_TRUE(errorOf(link(QString(11, 'f'))).text().contains("• corvaneFolio: Must at most be 10 characters long."));
    EXPECT_TRUE(errorOf(link("")).text().contains("• corvaneFolio: Must at least be 1 characters long."));
    const auto stored = wait(db().customSelect("SELECT cancelado, articulo_id, fecha_actualizacion FROM "
                                               "documentos_foliosorigen_table"));
    // Of the three links tried, those with 11 and 0 characters were refused, which leaves the one
    // with 10.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value(0).toInt(), 0);
    EXPECT_EQ(stored[0].value(1).toInt(), 0);
    // The raw column holds seconds since the epoch, so it is compared with the clock as a number.
    EXPECT_LE(qAbs(stored[0].value(2).toLongLong() - QDateTime::currentSecsSinceEpoch()), 2);
}

TEST_F(WriteCheckTest, OrderingTerms) {
    // Table and column are both quoted and the table name is written out, so a term stays
    // unambiguous in a joined query.
    EXPECT_EQ(termAsc(CorvaneSchema::articulosTable(), "id").sql(), "\"articulos_table\".\"id\" ASC");
    EXPECT_EQ(termDesc(CorvaneSchema::ventasTable(), "fecha_orden").sql(), "\"ventas_table\".\"fecha_orden\" DESC");
    // Without terms the clause is empty text, so it can be appended to a statement that has no
    // ordering.
    EXPECT_EQ(orderByClause({}), "");
    // An unknown column fails while the term is being built, before any SQL is run.
    EXPECT_THROW(termAsc(CorvaneSchema::ventasTable(), "nope"), SqliteError);
}

TEST_F(WriteCheckTest, FolioLinkCompanionInsertForm) {
    // Fields not passed stay absent rather than NULL. The difference matters on insert: an absent
    // column takes its default, while NULL would be a value of its own.
    const auto companion = DocumentosFoliosorigenTableCompanion::insert(7, "F-7", QString("E1"));
    EXPECT_EQ(companion.toString(),
              "DocumentosFoliosorigenTableCompanion(id: Value.absent(), corvaneId: Value(7), corvaneFolio: "
              "Value(F-7), erpId: Value(E1), erpFolio: Value.absent(), documento: Value.absent(), cancelado: "
              "Value.absent(), articuloId: Value.absent(), fechaRegistro: Value.absent(), fechaActualizacion: "
              "Value.absent())");
}

// A replace changes the columns whose written value, as it would be stored, differs from the
// stored one (NULL only equals NULL; a stored number or text of another kind differs).
TEST(PartialRowChanges, ColumnsCompareAsStored) {
    // Each case names a column, the value to write, the value the store holds, and whether a
    // replace counts that as a change.
    struct Case {
        const SqlTable &table;
        const char *column;
        QVariant written;
        QVariant stored;
        bool changed;
    };
    const SqlTable &articles = CorvaneSchema::articulosTable();
    const SqlTable &prices = CorvaneSchema::preciosArticulosTable();
    const QVariant null(QMetaType::fromType<QString>()); // a NULL as the store reads it
    // The written value is first turned into the column's stored form: 7 in a text column becomes
    // "7", true becomes 1, a date becomes its seconds and 2 in a real column becomes 2.0. The
    // stored side is taken as it is, so text "1" under a flag, or 3.0 under an integer id, counts
    // as changed. One exception runs the other way: a stored integer 2 equals a written 2.0 in a
    // real column.
    const std::vector<Case> cases{
        {articles, "nombre", QString("A"), QString("A"), false},
        {articles, "nombre", QString("A"), QString("B"), true},
        {articles, "nombre", QVariant(), null, false},
        {articles, "nombre", QString("A"), null, true},
        {articles, "nombre", QVariant(), QString("A"), true},
        {articles, "nombre", QString("1"), qint64(1), true},
        {articles, "nombre", 7, QString("7"), false},
        {articles, "es_paquete", true, qint64(1), false},
        {articles, "es_paquete", false, qint64(1), true},
        {articles, "es_paquete", qint64(1), qint64(1), false},
        {articles, "es_paquete", true, QString("1"), true},
        {articles, "empresa_api_id", qint64(3), qint64(3), false},
        {articles, "empresa_api_id", 3, qint64(3), false},
        {articles, "empresa_api_id", qint64(3), 3.0, true},
        {articles, "fecha_registro", QDateTime::fromSecsSinceEpoch(100), qint64(100), false},
        {articles, "fecha_registro", qint64(100), qint64(101), true},
        {prices, "precio", 2.5, 2.5, false},
        {prices, "precio", 2.0, qint64(2), false},
        {prices, "precio", 2.5, QString("2.5"), true},
        {prices, "precio", 2, 2.0, false},
        {prices, "precio", 2.5, 2.25, true},
    };
    for (const Case &c : cases) {
        PartialRow row(c.table);
        row.set(c.column, c.written);
        // The other columns are filled with NULL to make a complete row; they are not written, and
        // their bits are not looked at.
        QVariantList values(qsizetype(c.table.columns().size()), null);
        const int index = c.table.indexOf(c.column);
        values[index] = c.stored;
        // The result is a bit mask in which bit n stands for the column at position n of the
        // table, so shifting by the index brings the tested column down to bit 0.
        const quint64 changed = row.columnsChangedIn(SqlRow(c.table.columnIndex(), values));
        EXPECT_EQ((changed >> index) & 1, c.changed ? 1u : 0u)
            << c.column << " " << c.written.toString().toStdString() << " / " << c.stored.toString().toStdString();
    }
}

// Texts reach the file as UTF-8 whatever they hold, and an empty text stays a text; a statement
// run again with a shorter text binds just that text.
TEST_F(WriteCheckTest, TextsBindAsTheyStand) {
    // The second column asks SQLite for the type of what was bound, because an empty text and NULL
    // could look alike once read back.
    const QString sql = "SELECT ? AS a, typeof(?) AS b, ? AS c, ? AS d, ? AS e";
    // The values cover plain text, an empty text, letters that take more than one byte, a null
    // QString and a text of 300 characters. The null QString is expected to arrive as an empty
    // text, not as NULL.
    const QStringList texts{"clave-1", "", "Artículo número 1 ñ €", QString(), QString(300, 'x')};
    const QList<SqlRow> first = wait(db().customSelect(sql, {texts[0], texts[1], texts[2], texts[3], texts[4]}));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].value(0).toString(), texts[0]);
    EXPECT_EQ(first[0].value(1).toString(), "text");
    EXPECT_EQ(first[0].value(2).toString(), texts[2]);
    EXPECT_EQ(first[0].value(3).toString(), "");
    EXPECT_FALSE(first[0].value(3).isNull());
    EXPECT_EQ(first[0].value(4).toString(), texts[4]);
    // The same SQL text runs again with one-letter values. The last position held 300 characters
    // before, so a length or content left over from the first run would show there.
    const QList<SqlRow> again = wait(db().customSelect(sql, {"a", "b", "c", "d", "e"}));
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].value(4).toString(), "e");
    EXPECT_EQ(again[0].value(2).toString(), "c");
}

} // namespace
} // namespace corvane::test
