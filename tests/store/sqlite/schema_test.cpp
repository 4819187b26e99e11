// The file that a new database object makes: version, tables, triggers, PRAGMAs.
#include "sqlite_fixture.h"

#include "core/paths/app_paths.h"

#include <QFileInfo>

namespace corvane::test {
namespace {

const QString nowSql = QStringLiteral("CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)");

// PRAGMA table_info rows: cid|name|type|notnull|dflt_value|pk, written from the table definitions.
QStringList expectedColumns(const QString &table) {
    // To read a row: "6|cancelado|INTEGER|1|0|0" is column 6, NOT NULL, default 0, not in the
    // primary key. A column without a default reports NULL, which rows() turns into an empty
    // field, hence the two bars in a row.
    if (table == QLatin1String("documentos_foliosorigen_table"))
        return {"0|id|INTEGER|1||1",
                "1|corvane_id|INTEGER|1||0",
                "2|corvane_folio|TEXT|1||0",
                "3|erp_id|TEXT|0||0",
                "4|erp_folio|TEXT|0||0",
                "5|documento|TEXT|0||0",
                "6|cancelado|INTEGER|1|0|0",
                "7|articulo_id|INTEGER|1|0|0",
                "8|fecha_registro|INTEGER|0||0",
                "9|fecha_actualizacion|INTEGER|1|" + nowSql + "|0"};
    // The default 'N' keeps its quotes because table_info returns the default as SQL text, not as
    // a value. The UNIQUE keys on no_orden and folio do not show up here; only the CREATE text
    // covers them.
    if (table == QLatin1String("ventas_table"))
        return {"0|id|INTEGER|1||1",
                "1|api_id|INTEGER|0||0",
                "2|empresa_api_id|INTEGER|1||0",
                "3|sucursal_api_id|INTEGER|1||0",
                "4|no_orden|TEXT|1||0",
                "5|folio|TEXT|0||0",
                "6|descuento_importe|REAL|1||0",
                "7|estatus|TEXT|1||0",
                "8|importe_total|REAL|0||0",
                "9|registrado|TEXT|1|'N'|0",
                "10|fecha_registro|INTEGER|1||0",
                "11|fecha_orden|INTEGER|0||0",
                "12|fecha_actualizacion|INTEGER|1|" + nowSql + "|0"};
    // The column number is part of each row, so a column inserted in the middle shifts all later
    // rows. The CHECK limits on the flags and the three-column unique key are visible only in the
    // CREATE text.
    if (table == QLatin1String("articulos_table"))
        return {"0|id|INTEGER|1||1",
                "1|empresa_api_id|INTEGER|1||0",
                "2|sucursal_api_id|INTEGER|1||0",
                "3|clave|TEXT|1||0",
                "4|sku|TEXT|0||0",
                "5|nombre|TEXT|0||0",
                "6|es_paquete|INTEGER|1|0|0",
                "7|clave_categoria|TEXT|0||0",
                "8|clave_etiqueta|TEXT|0||0",
                "9|clave_departamento|TEXT|0||0",
                "10|bulk|INTEGER|1|1|0",
                "11|actualizado|INTEGER|1|0|0",
                "12|eliminado|INTEGER|1|0|0",
                "13|fecha_registro|INTEGER|1|" + nowSql + "|0",
                "14|fecha_actualizacion|INTEGER|1|" + nowSql + "|0",
                "15|sync_parcial|TEXT|1|'N'|0"};
    // No column has a default, so an insert must supply all four NOT NULL columns after id.
    if (table == QLatin1String("configuraciones_table"))
        return {"0|id|INTEGER|1||1",
                "1|empresa_api_id|INTEGER|1||0",
                "2|sucursal_api_id|INTEGER|1||0",
                "3|nombre|TEXT|1||0",
                "4|valor|TEXT|1||0",
                "5|fecha_sincronizacion_inicial|INTEGER|0||0"};
    // The current stock may be NULL, but the previous one may not and starts at 0.0. The default
    // is compared as text, so a definition with 0 instead of 0.0 would fail here.
    if (table == QLatin1String("existencias_articulo_table"))
        return {"0|id|INTEGER|1||1",
                "1|empresa_api_id|INTEGER|1||0",
                "2|sucursal_api_id|INTEGER|1||0",
                "3|clave_articulo|TEXT|1||0",
                "4|clave_almacen|TEXT|1||0",
                "5|existencia|REAL|0||0",
                "6|exist_anterior|REAL|1|0.0|0",
                "7|fecha_actualizacion|INTEGER|1|" + nowSql + "|0"};
    // Nullability is the reverse of the stock table: a price is required, while the previous price
    // has no default and stays NULL in a newly inserted row that does not set it.
    if (table == QLatin1String("precios_articulos_table"))
        return {"0|id|INTEGER|1||1",
                "1|empresa_api_id|INTEGER|1||0",
                "2|sucursal_api_id|INTEGER|1||0",
                "3|clave_articulo|TEXT|1||0",
                "4|clave_lista_precio|TEXT|1||0",
                "5|precio|REAL|1||0",
                "6|precio_anterior|REAL|0||0",
                "7|fecha_actualizacion|INTEGER|1|" + nowSql + "|0"};
    // The capital letter in fecha_Expira matters: SQLite ignores case in column names, but this
    // string comparison does not.
    if (table == QLatin1String("empresas_table"))
        return {"0|id|INTEGER|1||1",
                "1|empresa_api_id|INTEGER|1||0",
                "2|sucursal_api_id|INTEGER|1||0",
                "3|erp|TEXT|1||0",
                "4|nombre|TEXT|1||0",
                "5|sucursal|TEXT|1||0",
                "6|usuario|TEXT|0||0",
                "7|password|TEXT|0||0",
                "8|token|TEXT|0||0",
                "9|fecha_Expira|INTEGER|0||0",
                "10|fecha_ultima_sincro|INTEGER|0||0"};
    // Here the creation date has the clock default and the update date may be NULL, whereas in the
    // stock, price and article tables the update date is filled by default.
    if (table == QLatin1String("categoria_table"))
        return {"0|id|INTEGER|1||1",
                "1|clave_categoria|TEXT|1||0",
                "2|nombre|TEXT|1||0",
                "3|sucursal_api_id|INTEGER|1||0",
                "4|empresa_api_id|INTEGER|1||0",
                "5|fecha_creacion|INTEGER|1|" + nowSql + "|0",
                "6|fecha_actualizacion|INTEGER|0||0"};
    if (table == QLatin1String("etiqueta_table"))
        return {"0|id|INTEGER|1||1",
                "1|clave_etiqueta|TEXT|1||0",
                "2|nombre|TEXT|1||0",
                "3|sucursal_api_id|INTEGER|1||0",
                "4|empresa_api_id|INTEGER|1||0",
                "5|padre|TEXT|0||0",
                "6|fecha_creacion|INTEGER|1|" + nowSql + "|0",
                "7|fecha_actualizacion|INTEGER|0||0"};
    // An unknown name gives an empty list, and table_info also gives no rows for a table that does
    // not exist. A misspelt name in schemaOrder would therefore agree here; the comparison of the
    // created table names is what catches it.
    return {};
}

// Serves both as the loop over the tables and as the expected creation order, so a table created
// at another position must move here too.
const QStringList schemaOrder{"documentos_foliosorigen_table",
                              "ventas_table",
                              "articulos_table",
                              "configuraciones_table",
                              "existencias_articulo_table",
                              "precios_articulos_table",
                              "empresas_table",
                              "categoria_table",
                              "etiqueta_table"};

// SQLite demands parentheses around a default that is an expression. The stored CREATE text keeps
// them while table_info drops them, which is why this constant exists beside nowSql. strftime
// returns text, and the CAST turns it into whole seconds since 1970 in UTC.
const QString defNow = QStringLiteral("DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))");

// The CREATE TABLE text as sqlite_master keeps it (without "IF NOT EXISTS" and ";").
QString expectedCreate(const QString &table) {
    // The comparison is character by character, so quotes, spaces and the explicit NULL words all
    // count. The unique key spans three columns: the same clave may occur again under another
    // sucursal_api_id or empresa_api_id, but not twice under the same pair.
    if (table == QLatin1String("articulos_table"))
        return "CREATE TABLE \"articulos_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
               "\"empresa_api_id\" INTEGER NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, \"clave\" TEXT NOT NULL, "
               "\"sku\" TEXT NULL, \"nombre\" TEXT NULL, "
               "\"es_paquete\" INTEGER NOT NULL DEFAULT 0 CHECK (\"es_paquete\" IN (0, 1)), "
               "\"clave_categoria\" TEXT NULL, \"clave_etiqueta\" TEXT NULL, \"clave_departamento\" TEXT NULL, "
               "\"bulk\" INTEGER NOT NULL DEFAULT 1 CHECK (\"bulk\" IN (0, 1)), "
               "\"actualizado\" INTEGER NOT NULL DEFAULT 0 CHECK (\"actualizado\" IN (0, 1)), "
               "\"eliminado\" INTEGER NOT NULL DEFAULT 0 CHECK (\"eliminado\" IN (0, 1)), "
               "\"fecha_registro\" INTEGER NOT NULL " +
               defNow + ", \"fecha_actualizacion\" INTEGER NOT NULL " + defNow +
               ", \"sync_parcial\" TEXT NOT NULL DEFAULT 'N', "
               "UNIQUE (\"clave\", \"sucursal_api_id\", \"empresa_api_id\"))";
    // no_orden is unique over the whole table, not per company. folio is unique as well, but
    // SQLite treats NULLs as distinct, so many sales may be without one.
    if (table == QLatin1String("ventas_table"))
        return "CREATE TABLE \"ventas_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
               "\"api_id\" INTEGER NULL, \"empresa_api_id\" INTEGER NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, "
               "\"no_orden\" TEXT NOT NULL UNIQUE, \"folio\" TEXT NULL UNIQUE, \"descuento_importe\" REAL NOT NULL, "
               "\"estatus\" TEXT NOT NULL, \"importe_total\" REAL NULL, \"registrado\" TEXT NOT NULL DEFAULT 'N', "
               "\"fecha_registro\" INTEGER NOT NULL, \"fecha_orden\" INTEGER NULL, "
               "\"fecha_actualizacion\" INTEGER NOT NULL " +
               defNow + ")";
    // Neither corvane_id nor corvane_folio is unique, so several rows may share them. A row
    // written without an article gets articulo_id 0 rather than NULL.
    if (table == QLatin1String("documentos_foliosorigen_table"))
        return "CREATE TABLE \"documentos_foliosorigen_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
               "\"corvane_id\" INTEGER NOT NULL, \"corvane_folio\" TEXT NOT NULL, \"erp_id\" TEXT NULL, "
               "\"erp_folio\" TEXT NULL, \"documento\" TEXT NULL, "
               "\"cancelado\" INTEGER NOT NULL DEFAULT 0 CHECK (\"cancelado\" IN (0, 1)), "
               "\"articulo_id\" INTEGER NOT NULL DEFAULT 0, \"fecha_registro\" INTEGER NULL, "
               "\"fecha_actualizacion\" INTEGER NOT NULL " +
               defNow + ")";
    // There is no unique key on nombre, so the table itself does not stop a setting from being
    // stored twice for one company and branch.
    if (table == QLatin1String("configuraciones_table"))
        return "CREATE TABLE \"configuraciones_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
               "\"empresa_api_id\" INTEGER NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, \"nombre\" TEXT NOT NULL, "
               "\"valor\" TEXT NOT NULL, \"fecha_sincronizacion_inicial\" INTEGER NULL)";
    // No unique key covers article and warehouse, so code that looks up one row has to cope with
    // finding two; the stock tests insert such a pair on purpose.
    if (table == QLatin1String("existencias_articulo_table"))
        return "CREATE TABLE \"existencias_articulo_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
               "\"empresa_api_id\" INTEGER NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, "
               "\"clave_articulo\" TEXT NOT NULL, \"clave_almacen\" TEXT NOT NULL, \"existencia\" REAL NULL, "
               "\"exist_anterior\" REAL NOT NULL DEFAULT 0.0, \"fecha_actualizacion\" INTEGER NOT NULL " +
               defNow + ")";
    // As with stock, nothing in the table prevents two rows for one article and price list.
    if (table == QLatin1String("precios_articulos_table"))
        return "CREATE TABLE \"precios_articulos_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
               "\"empresa_api_id\" INTEGER NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, "
               "\"clave_articulo\" TEXT NOT NULL, \"clave_lista_precio\" TEXT NOT NULL, \"precio\" REAL NOT NULL, "
               "\"precio_anterior\" REAL NULL, \"fecha_actualizacion\" INTEGER NOT NULL " +
               defNow + ")";
    // AUTOINCREMENT makes SQLite create its own sqlite_sequence table and never reuse an id of a
    // deleted row. The table list in the first test leaves that table out by name.
    if (table == QLatin1String("empresas_table"))
        return "CREATE TABLE \"empresas_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
               "\"empresa_api_id\" INTEGER NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, \"erp\" TEXT NOT NULL, "
               "\"nombre\" TEXT NOT NULL, \"sucursal\" TEXT NOT NULL, \"usuario\" TEXT NULL, \"password\" TEXT NULL, "
               "\"token\" TEXT NULL, \"fecha_Expira\" INTEGER NULL, \"fecha_ultima_sincro\" INTEGER NULL)";
    if (table == QLatin1String("categoria_table"))
        return "CREATE TABLE \"categoria_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
               "\"clave_categoria\" TEXT NOT NULL, \"nombre\" TEXT NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, "
               "\"empresa_api_id\" INTEGER NOT NULL, \"fecha_creacion\" INTEGER NOT NULL " +
               defNow + ", \"fecha_actualizacion\" INTEGER NULL)";
    if (table == QLatin1String("etiqueta_table"))
        return "CREATE TABLE \"etiqueta_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
               "\"clave_etiqueta\" TEXT NOT NULL, \"nombre\" TEXT NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, "
               "\"empresa_api_id\" INTEGER NOT NULL, \"padre\" TEXT NULL, \"fecha_creacion\" INTEGER NOT NULL " +
               defNow + ", \"fecha_actualizacion\" INTEGER NULL)";
    // For an unknown table this null string equals what raw.value() returns when sqlite_master has
    // no such row.
    return {};
}

// Fires whenever an UPDATE names existencia, even if the value stays the same. Going from 2 to 7
// leaves exist_anterior at 2; an old NULL becomes 0.0, since the column is NOT NULL. The inner
// UPDATE sets only exist_anterior, so it does not fire the trigger again.
const QString expectedStockTrigger = QStringLiteral(
    "CREATE TRIGGER trg_existencias_set_anterior AFTER UPDATE OF existencia ON existencias_articulo_table "
    "FOR EACH ROW BEGIN UPDATE existencias_articulo_table SET exist_anterior = COALESCE(OLD.existencia, 0.0) "
    "WHERE rowid = NEW.rowid; END");
// Only updates fire it, so an insert leaves precio_anterior as it was given. Writing 12.5 over
// 12.5 sets the previous price to 12.5 too, which makes the row count as unchanged.
const QString expectedPriceTrigger =
    QStringLiteral("CREATE TRIGGER trg_precios_set_anterior AFTER UPDATE OF precio ON precios_articulos_table "
                   "FOR EACH ROW BEGIN UPDATE precios_articulos_table SET precio_anterior = COALESCE(OLD.precio, 0.0) "
                   "WHERE rowid = NEW.rowid; END");

using SchemaTest = SqliteTest;

// Compares the finished file with the literal schema, table by table first and then as lists of
// names, so that an extra table, trigger, view or index fails as surely as a missing one.
TEST_F(SchemaTest, NewFileHasVersionEightTenTablesTheSaleJournalAndTwoTriggers) {
    // Must come before RawSqlite: this call creates the file and its schema, while a plain
    // connection opened first would find no tables.
    db();
    RawSqlite raw(dbPath());
    EXPECT_EQ(raw.value("PRAGMA user_version"), "8");
    for (const QString &table : schemaOrder) {
        // Adds the table name to each failure inside the loop, which would otherwise not say which
        // table differed.
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(raw.rows("PRAGMA table_info('" + table + "')"), expectedColumns(table));
        EXPECT_EQ(raw.value("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '" + table + "'"),
                  expectedCreate(table));
    }
    // The tables in schema order (creation order is rowid order in sqlite_master).
    QStringList created =
        raw.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY rowid");
    // The program's table of pushes not yet accepted by the platform and the sales
    // registration journal come last.
    EXPECT_EQ(created, schemaOrder + QStringList({"publicaciones_pendientes_table", "ventas_registro_erp_table"}));
    // This table is not in the helpers, so its columns are spelled out here. The '' defaults are
    // SQL text for an empty string, quotes included.
    EXPECT_EQ(raw.rows("PRAGMA table_info('ventas_registro_erp_table')"),
              QStringList({"0|corvane_id|INTEGER|1||1", "1|no_orden|TEXT|1|''|0", "2|empresa_api_id|INTEGER|1|0|0",
                           "3|sucursal_api_id|INTEGER|1|0|0", "4|inicio|INTEGER|1|0|0", "5|motivo|TEXT|1|''|0",
                           "6|folios|TEXT|1|''|0"}));
    // Row order is creation order, so the stock trigger has to be created before the price
    // trigger.
    EXPECT_EQ(raw.rows("SELECT name || '|' || sql FROM sqlite_master WHERE type = 'trigger' ORDER BY rowid"),
              QStringList({"trg_existencias_set_anterior|" + expectedStockTrigger,
                           "trg_precios_set_anterior|" + expectedPriceTrigger}));
    // No views; the only indexes are SQLite's own for the unique keys and the look-up indexes.
    EXPECT_EQ(raw.value("SELECT count(*) FROM sqlite_master WHERE type = 'view'"), "0");
    // SQLite stores NULL as the sql of the indexes it builds for UNIQUE keys. The filter drops
    // those and leaves the ones made by CREATE INDEX, sorted by name.
    EXPECT_EQ(raw.rows("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
              QStringList({"idx_documentos_foliosorigen_corvane_folio", "idx_documentos_foliosorigen_corvane_id",
                           "idx_existencias_articulo_clave", "idx_precios_articulos_clave", "idx_ventas_fecha_orden"}));
    // Creating the schema must not add a company row.
    EXPECT_EQ(raw.value("SELECT count(*) FROM empresas_table"), "0");
}

// Asks the store's own connection, because apart from the WAL mode, which is kept in the file,
// these settings belong to a connection. A RawSqlite would report its own, such as a busy timeout
// of 2000.
TEST_F(SchemaTest, ConnectionRunsThePragmas) {
    const QList<SqlRow> mode = wait(db().customSelect("PRAGMA journal_mode;"));
    EXPECT_EQ(mode.first().value(0).toString(), "wal");
    const QStringList pragmas{"synchronous", "foreign_keys", "busy_timeout", "temp_store"};
    // Matches the list above by position: synchronous NORMAL, foreign keys on, a lock wait of 5000
    // ms, and temporary tables in memory.
    const QStringList expected{"1", "1", "5000", "2"};
    for (int i = 0; i < pragmas.size(); ++i) {
        const QList<SqlRow> rows = wait(db().customSelect("PRAGMA " + pragmas[i] + ";"));
        EXPECT_EQ(rows.first().value(0).toString(), expected[i]) << pragmas[i].toStdString();
    }
}

TEST_F(SchemaTest, ConstructingOpensNothingAndTheFirstStatementMakesBothFolders) {
    // Has to be set before the object is built, since the default constructor takes no folder and
    // the expected path lies under this base.
    AppPaths::setBaseDirForTests(m_dir.path());
    {
        // The inner block destroys the object before the base folder is reset below.
        CorvaneErpBd standard;
        EXPECT_EQ(standard.filePath(), m_dir.path() + "/CorvaneErp/CorvaneErp/corvaneErp.sqlite");
        // Checked before any statement runs, to show that construction alone touches no disk.
        EXPECT_FALSE(QFileInfo::exists(m_dir.path() + "/CorvaneErp"));
        const QList<SqlRow> rows = wait(standard.customSelect("SELECT 1;"));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().value(0).toInt(), 1);
        EXPECT_TRUE(QFileInfo::exists(standard.filePath()));
        wait(standard.close());
    }
    // The setting belongs to AppPaths, not to the fixture, so without this call later tests in the
    // same process would keep pointing at this test's temporary folder.
    AppPaths::setBaseDirForTests({});
}

// The first statement really opens the database, so this covers closing after use. The next
// statement must fail with the exact message instead of opening the file again.
TEST_F(SchemaTest, ClosedObjectRefusesStatements) {
    auto object = makeDb();
    wait(object->customSelect("SELECT 1;"));
    wait(object->close());
    const SqliteError error = errorOf(object->customSelect("SELECT 1;"));
    EXPECT_EQ(error.text(), "La base de datos local ya está cerrada.");
}

TEST_F(SchemaTest, CloseOfAnUnusedObjectCreatesNothing) {
    // makeDb() only builds the object; db() would already have run a statement and created the
    // folder.
    auto object = makeDb();
    wait(object->close());
    EXPECT_FALSE(QFileInfo::exists(dbDir()));
}

} // namespace
} // namespace corvane::test
