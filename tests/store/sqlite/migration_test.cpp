// Files written by older versions: the upgrade steps, their repairs, and two objects that
// open one old file at the same moment.
#include "sqlite_fixture.h"

namespace corvane::test {
namespace {

// Builds database files in the shape of earlier versions, lets the store open them, and compares
// the outcome through a separate plain connection. The flags say which columns and tables the file
// has, independently of the version number it claims, so a test can tell steps chosen by version
// from checks of what is really there. In most tests the path is the same: write the old file,
// open it with db() or makeDb(), then read user_version, the columns and the rows. The later tests
// add a lock, two objects at once, and pending entries that must move to a table of their own.
struct OldShape {
    // Written to user_version, the number from which the upgrade picks its steps. It does not
    // change the tables; the flags below do that.
    int version = 4;
    // True by default, so a test of the step that adds api_id has to switch it off.
    bool ventasApiId = true;
    bool syncParcial = false; // as a nullable column, as some old files have it
    // Like sync_parcial, this and the next column are made nullable and without a default, so the
    // rows inserted below hold NULL in them.
    bool actualizado = false;
    bool eliminado = false;
    bool categoryTables = true;
    bool empresas = true;
};

// The tables of an older file, written by hand (no program code): the article table
// without the columns that later versions added, no triggers, rollback journal.
void makeOldFile(const QString &path, const OldShape &shape) {
    RawSqlite raw(path);
    // This skips waiting for the disk, which a throwaway file does not need. It has to come before
    // BEGIN, as SQLite refuses to change this setting inside a transaction.
    raw.run("PRAGMA synchronous = OFF");
    raw.run("BEGIN");
    // The statement is put together in pieces because SQL wants the table constraint after the
    // last column: the optional columns go in before the UNIQUE part closes the list.
    QString articulos =
        "CREATE TABLE \"articulos_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "\"empresa_api_id\" INTEGER NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, \"clave\" TEXT NOT NULL, "
        "\"sku\" TEXT NULL, \"nombre\" TEXT NULL, \"es_paquete\" INTEGER NOT NULL DEFAULT 0, "
        "\"clave_categoria\" TEXT NULL, \"clave_etiqueta\" TEXT NULL, \"clave_departamento\" TEXT NULL, "
        "\"bulk\" INTEGER NOT NULL DEFAULT 1, \"fecha_registro\" INTEGER NOT NULL DEFAULT 0, "
        "\"fecha_actualizacion\" INTEGER NOT NULL DEFAULT 0";
    if (shape.syncParcial)
        articulos += ", \"sync_parcial\" TEXT NULL";
    if (shape.actualizado)
        articulos += ", \"actualizado\" INTEGER NULL";
    if (shape.eliminado)
        articulos += ", \"eliminado\" INTEGER NULL";
    articulos += ", UNIQUE (\"clave\", \"sucursal_api_id\", \"empresa_api_id\"))";
    raw.run(articulos);
    // When present, api_id stands second here. A column added by an upgrade lands at the end
    // instead, so its place tells which of the two made it.
    raw.run(QString("CREATE TABLE \"ventas_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, ") +
            (shape.ventasApiId ? "\"api_id\" INTEGER NULL, " : "") +
            "\"empresa_api_id\" INTEGER NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, "
            "\"no_orden\" TEXT NOT NULL UNIQUE, \"folio\" TEXT NULL UNIQUE, \"descuento_importe\" REAL NOT NULL, "
            "\"estatus\" TEXT NOT NULL, \"importe_total\" REAL NULL, \"registrado\" TEXT NOT NULL DEFAULT 'N', "
            "\"fecha_registro\" INTEGER NOT NULL, \"fecha_orden\" INTEGER NULL, "
            "\"fecha_actualizacion\" INTEGER NOT NULL DEFAULT 0)");
    raw.runAll({
        "CREATE TABLE \"documentos_foliosorigen_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "\"corvane_id\" INTEGER NOT NULL, \"corvane_folio\" TEXT NOT NULL, \"erp_id\" TEXT NULL, "
        "\"erp_folio\" TEXT NULL, \"documento\" TEXT NULL, \"cancelado\" INTEGER NOT NULL DEFAULT 0, "
        "\"articulo_id\" INTEGER NOT NULL DEFAULT 0, \"fecha_registro\" INTEGER NULL, "
        "\"fecha_actualizacion\" INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE \"configuraciones_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "\"empresa_api_id\" INTEGER NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, \"nombre\" TEXT NOT NULL, "
        "\"valor\" TEXT NOT NULL, \"fecha_sincronizacion_inicial\" INTEGER NULL)",
        "CREATE TABLE \"existencias_articulo_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "\"empresa_api_id\" INTEGER NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, \"clave_articulo\" TEXT NOT NULL, "
        "\"clave_almacen\" TEXT NOT NULL, \"existencia\" REAL NULL, \"exist_anterior\" REAL NOT NULL DEFAULT 0.0, "
        "\"fecha_actualizacion\" INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE \"precios_articulos_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "\"empresa_api_id\" INTEGER NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, \"clave_articulo\" TEXT NOT NULL, "
        "\"clave_lista_precio\" TEXT NOT NULL, \"precio\" REAL NOT NULL, \"precio_anterior\" REAL NULL, "
        "\"fecha_actualizacion\" INTEGER NOT NULL DEFAULT 0)",
    });
    if (shape.empresas)
        raw.run("CREATE TABLE \"empresas_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                "\"empresa_api_id\" INTEGER NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, \"erp\" TEXT NOT NULL, "
                "\"nombre\" TEXT NOT NULL, \"sucursal\" TEXT NOT NULL, \"usuario\" TEXT NULL, \"password\" TEXT NULL, "
                "\"token\" TEXT NULL, \"fecha_Expira\" INTEGER NULL, \"fecha_ultima_sincro\" INTEGER NULL)");
    if (shape.categoryTables)
        raw.runAll(
            {"CREATE TABLE \"categoria_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
             "\"clave_categoria\" TEXT NOT NULL, \"nombre\" TEXT NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, "
             "\"empresa_api_id\" INTEGER NOT NULL, \"fecha_creacion\" INTEGER NOT NULL DEFAULT 0, "
             "\"fecha_actualizacion\" INTEGER NULL)",
             "CREATE TABLE \"etiqueta_table\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
             "\"clave_etiqueta\" TEXT NOT NULL, \"nombre\" TEXT NOT NULL, \"sucursal_api_id\" INTEGER NOT NULL, "
             "\"empresa_api_id\" INTEGER NOT NULL, \"padre\" TEXT NULL, \"fecha_creacion\" INTEGER NOT NULL "
             "DEFAULT 0, \"fecha_actualizacion\" INTEGER NULL)"});
    // The inserts name only columns that each shape has. An optional column, where the file has
    // it, is therefore left NULL, which is what the repairs look for.
    raw.run("INSERT INTO articulos_table (empresa_api_id, sucursal_api_id, clave, nombre) VALUES (1, 2, 'A1', 'Uno')");
    raw.run("INSERT INTO articulos_table (empresa_api_id, sucursal_api_id, clave, nombre) VALUES (1, 2, 'A2', 'Dos')");
    // One sale, so that a test can see existing rows come through the added column.
    raw.run("INSERT INTO ventas_table (empresa_api_id, sucursal_api_id, no_orden, folio, descuento_importe, estatus, "
            "fecha_registro) VALUES (1, 2, 'O-1', 'F-1', 0.0, 'P', 1700000000)");
    raw.run("PRAGMA user_version = " + QString::number(shape.version));
    raw.run("COMMIT");
}

// Column names in table order. Each line of table_info begins with position and name, so section 1
// is the name: "1|api_id|INTEGER|..." gives "api_id".
QStringList columnsOf(RawSqlite &raw, const QString &table) {
    QStringList names;
    for (const QString &row : raw.rows("PRAGMA table_info('" + table + "')"))
        names << row.section('|', 1, 1);
    return names;
}

// A line reads like "A1|N|0|0". The query fails if one of the three columns is missing, so it
// suits only files that have gained them all.
const QString articleState = "SELECT clave, sync_parcial, actualizado, eliminado FROM articulos_table ORDER BY id";

using MigrationTest = SqliteTest;

TEST_F(MigrationTest, VersionOneGainsEveryNewColumn) {
    // Fields not named keep their defaults, so this file lacks api_id and all three later article
    // columns.
    makeOldFile(dbPath(), {.version = 1, .ventasApiId = false});
    db();
    RawSqlite raw(dbPath());
    EXPECT_EQ(raw.value("PRAGMA user_version"), "8");
    // Last in the list, as ALTER TABLE adds columns at the end.
    EXPECT_EQ(columnsOf(raw, "ventas_table").last(), "api_id");
    // The old sale is still there, and its new column is NULL because the file had no value to put
    // in it.
    EXPECT_EQ(raw.value("SELECT no_orden || '|' || ifnull(api_id, 'null') FROM ventas_table"), "O-1|null");
    // Existing rows take the defaults of the new columns: N, 0 and 0.
    EXPECT_EQ(raw.rows(articleState), QStringList({"A1|N|0|0", "A2|N|0|0"}));
    // The definitions that were added are the current ones.
    const QString sql = raw.value("SELECT sql FROM sqlite_master WHERE name = 'articulos_table'");
    EXPECT_TRUE(sql.contains(", \"sync_parcial\" TEXT NOT NULL DEFAULT 'N', "
                             "\"actualizado\" INTEGER NOT NULL DEFAULT 0 CHECK (\"actualizado\" IN (0, 1)), "
                             "\"eliminado\" INTEGER NOT NULL DEFAULT 0 CHECK (\"eliminado\" IN (0, 1))"))
        << sql.toStdString();
}

TEST_F(MigrationTest, VersionOneThatAlreadyHasApiIdGetsNoSecond) {
    // The version says that api_id is still to be added, but the column is there. The step must
    // look at the table first, since SQLite refuses a second column of the same name.
    makeOldFile(dbPath(), {.version = 1, .ventasApiId = true});
    db();
    RawSqlite raw(dbPath());
    EXPECT_EQ(columnsOf(raw, "ventas_table").count("api_id"), 1);
    EXPECT_EQ(raw.value("PRAGMA user_version"), "8");
}

TEST_F(MigrationTest, VersionFourGainsThreeColumnsAndNoTrigger) {
    makeOldFile(dbPath(), {.version = 4, .syncParcial = true});
    {
        RawSqlite raw(dbPath());
        // The block closes this connection before the store opens the file. After it, A1 holds
        // NULL and A2 holds S, one case for the repair and one that the repair must not touch.
        raw.run("UPDATE articulos_table SET sync_parcial = 'S' WHERE clave = 'A2'"); // A1 keeps its NULL
    }
    QString ventasBefore;
    {
        RawSqlite raw(dbPath());
        // The definition is kept as text, so that any rebuilding or altering of the sales table
        // from version 4 on would show.
        ventasBefore = raw.value("SELECT sql FROM sqlite_master WHERE name = 'ventas_table'");
    }
    db();
    RawSqlite raw(dbPath());
    EXPECT_EQ(raw.value("PRAGMA user_version"), "8");
    // The NULL of a column that already existed is repaired; the stored "S" stays.
    EXPECT_EQ(raw.rows(articleState), QStringList({"A1|N|0|0", "A2|S|0|0"}));
    EXPECT_EQ(raw.value("SELECT sql FROM sqlite_master WHERE name = 'ventas_table'"), ventasBefore);
    // The old file has no triggers, and the upgrade must not bring any in.
    EXPECT_EQ(raw.value("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), "0");
}

TEST_F(MigrationTest, VersionSixGetsOnlyEliminado) {
    // Version 6 leaves the eliminado step to run, while both older columns hold NULL in each row.
    makeOldFile(dbPath(), {.version = 6, .syncParcial = true, .actualizado = true});
    db();
    RawSqlite raw(dbPath());
    // The repairs of the steps below 5 and 6 do not run: their NULLs stay.
    EXPECT_EQ(raw.rows("SELECT clave, ifnull(sync_parcial, 'null'), ifnull(actualizado, 'null'), eliminado "
                       "FROM articulos_table ORDER BY id"),
              QStringList({"A1|null|null|0", "A2|null|null|0"}));
    EXPECT_EQ(columnsOf(raw, "articulos_table").last(), "eliminado");
}

TEST_F(MigrationTest, VersionSevenGetsOnlyTheTwoVersionEightTablesAndASecondOpeningChangesNothing) {
    // The shape lacks eliminado although version 7 would normally have it. That makes a wrongly
    // run step visible: the column would appear.
    makeOldFile(dbPath(), {.version = 7, .syncParcial = true, .actualizado = true});
    // Every object of the schema with its SQL, as one comparable list. Indexes that SQLite makes
    // for UNIQUE have no SQL, and ifnull keeps their lines from turning into NULL.
    const QString dump = "SELECT type || '|' || name || '|' || ifnull(sql, '') FROM sqlite_master ORDER BY name";
    QStringList afterFirst;
    {
        auto first = makeDb();
        // Waiting for a first statement makes sure that the file has been opened and upgraded
        // before the plain connection looks at it.
        wait(first->customSelect("SELECT 1;"));
        // Closing first makes the next object a real second opening of a file no longer in use.
        wait(first->close());
        RawSqlite raw(dbPath());
        EXPECT_EQ(raw.value("PRAGMA user_version"), "8");
        // The missing column stays missing: the step is chosen by the version, not by what the
        // table lacks.
        EXPECT_FALSE(columnsOf(raw, "articulos_table").contains("eliminado"));
        EXPECT_EQ(columnsOf(raw, "publicaciones_pendientes_table"),
                  QStringList({"id", "empresa_api_id", "sucursal_api_id", "clave_articulo", "tipo", "clave"}));
        EXPECT_EQ(columnsOf(raw, "ventas_registro_erp_table").size(), 7);
        // The rows already stored stay as they were.
        EXPECT_EQ(raw.value("SELECT count(*) FROM articulos_table"), "2");
        afterFirst = raw.rows(dump);
    }
    auto second = makeDb();
    wait(second->customSelect("SELECT 1;"));
    RawSqlite raw(dbPath());
    // Equal dumps mean that the second opening made, dropped and altered nothing in the schema.
    EXPECT_EQ(raw.rows(dump), afterFirst);
    EXPECT_EQ(raw.value("PRAGMA user_version"), "8");
}

TEST_F(MigrationTest, VersionEightRunsNoStepAndASecondOpeningChangesNothing) {
    // Already at the current number, yet without eliminado, so any step that ran by mistake would
    // leave a trace.
    makeOldFile(dbPath(), {.version = 8, .syncParcial = true, .actualizado = true});
    const QString dump = "SELECT type || '|' || name || '|' || ifnull(sql, '') FROM sqlite_master ORDER BY name";
    QStringList afterFirst;
    {
        auto first = makeDb();
        wait(first->customSelect("SELECT 1;"));
        wait(first->close());
        RawSqlite raw(dbPath());
        // The step that adds this column belongs to files below version 7.
        EXPECT_FALSE(columnsOf(raw, "articulos_table").contains("eliminado"));
        afterFirst = raw.rows(dump);
    }
    auto second = makeDb();
    wait(second->customSelect("SELECT 1;"));
    RawSqlite raw(dbPath());
    // The first opening may still complete the schema, so the comparison is with the state after
    // it and not with the file as written.
    EXPECT_EQ(raw.rows(dump), afterFirst);
    EXPECT_EQ(raw.value("PRAGMA user_version"), "8");
}

TEST_F(MigrationTest, NewerVersionRunsNoStepAndReadsEight) {
    makeOldFile(dbPath(), {.version = 9});
    db();
    RawSqlite raw(dbPath());
    // The number goes down from 9 to 8: opening writes the version of this program even when there
    // was nothing to upgrade.
    EXPECT_EQ(raw.value("PRAGMA user_version"), "8");
    // The file has none of the later columns, and a higher number must not be taken as a reason to
    // add them.
    EXPECT_FALSE(columnsOf(raw, "articulos_table").contains("eliminado"));
}

TEST_F(MigrationTest, MissingUsedTablesAreCreatedAndTheCompanyTableIsNot) {
    // Three tables are missing here, and the upgrade is expected to make only two of them.
    makeOldFile(dbPath(), {.version = 4, .categoryTables = false, .empresas = false});
    db();
    RawSqlite raw(dbPath());
    // The list of names keeps the other tables out of the answer, so the missing empresas_table
    // shows as a gap between what was asked for and what came back.
    EXPECT_EQ(raw.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN "
                       "('categoria_table', 'etiqueta_table', 'empresas_table') ORDER BY name"),
              QStringList({"categoria_table", "etiqueta_table"}));
}

TEST_F(MigrationTest, LockedOldFileFailsTheFirstStatementAndKeepsItsVersion) {
    makeOldFile(dbPath(), {.version = 4});
    RawSqlite holder(dbPath());
    // The lock stops the upgrade from writing, though the file can still be read. The insert stays
    // uncommitted until the COMMIT below.
    holder.run("BEGIN IMMEDIATE");
    holder.run("INSERT INTO configuraciones_table (empresa_api_id, sucursal_api_id, nombre, valor) "
               "VALUES (1, 2, 'X', 'Y')");

    // A short timeout of 100 ms, since this opening is meant to run into the lock.
    auto object = makeDb(100);
    const SqliteError first = errorOf(object->customSelect("SELECT 1;"));
    EXPECT_EQ(first.kind(), SqliteErrorKind::busy);
    EXPECT_TRUE(first.text().startsWith("La base de datos local está bloqueada")) << first.text().toStdString();
    // The failure is kept for this object.
    const SqliteError again = errorOf(object->customSelect("SELECT 1;"));
    EXPECT_EQ(again.kind(), SqliteErrorKind::busy);

    // Released before the checks, so that the count of 1 below includes the holder's own row.
    holder.run("COMMIT");
    {
        RawSqlite raw(dbPath());
        // The version must not run ahead of the tables. At 4, with the columns still missing, the
        // next object starts again from the same point; a higher number would make it skip the
        // steps for good.
        EXPECT_EQ(raw.value("PRAGMA user_version"), "4");
        EXPECT_FALSE(columnsOf(raw, "articulos_table").contains("eliminado"));
        EXPECT_EQ(raw.value("SELECT count(*) FROM configuraciones_table"), "1");
    }
    // A new object tries again and succeeds.
    auto fresh = makeDb(100);
    wait(fresh->customSelect("SELECT 1;"));
    RawSqlite raw(dbPath());
    EXPECT_EQ(raw.value("PRAGMA user_version"), "8");
    // The full upgrade has now run, with the same result as if there had been no lock.
    EXPECT_EQ(raw.rows(articleState), QStringList({"A1|N|0|0", "A2|N|0|0"}));
}

TEST_F(MigrationTest, TwoObjectsOpeningOneOldFileAtOnceBothSucceed) {
    // Which object gets ahead depends on timing, so the race is run ten times, each in a folder of
    // its own to keep the rounds apart.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const QString dir = m_dir.path() + "/round" + QString::number(round);
        SqliteOptions o;
        o.directory = dir;
        // Version 1 without api_id gives the longest path, with the most steps that could be done
        // twice.
        makeOldFile(o.filePath(), {.version = 1, .ventasApiId = false});
        CorvaneErpBd a(o);
        CorvaneErpBd b(o);
        // Both statements are started before either is awaited, so the two openings can overlap.
        // Both objects may read version 1; the one that comes second must then find the work done
        // instead of adding the same columns again.
        auto first = a.customSelect("SELECT 1;");
        auto second = b.customSelect("SELECT 1;");
        EXPECT_NO_THROW(await(std::move(first)));
        EXPECT_NO_THROW(await(std::move(second)));
        RawSqlite raw(o.filePath());
        EXPECT_EQ(raw.value("PRAGMA user_version"), "8");
        // Exactly one: 0 would mean a lost step.
        EXPECT_EQ(columnsOf(raw, "ventas_table").count("api_id"), 1);
        EXPECT_EQ(columnsOf(raw, "articulos_table").count("eliminado"), 1);
        // The old file began with a rollback journal. WAL is recorded in the file itself, so this
        // separate connection sees the change too.
        EXPECT_EQ(raw.value("PRAGMA journal_mode"), "wal");
    }
}

TEST_F(MigrationTest, VersionSevenJournalRowsMoveIntoTheirTableOnce) {
    // All article columns are present, so the upgrade from 7 has only the version 8 work to do.
    makeOldFile(dbPath(), {.version = 7, .syncParcial = true, .actualizado = true, .eliminado = true});
    {
        RawSqlite raw(dbPath());
        // Two entries as a JSON list: 601 has no "l", 602 has one with a single group of three
        // texts. After the move "id" is found in corvane_id, "o" in no_orden and "l", as JSON
        // text, in folios.
        const QString held = R"([{"id":601,"o":"N-601","t":"2025-03-05T09:07:00"},)"
                             R"({"id":602,"o":"N-602","t":"2025-03-05T09:08:00","l":[["DOC-1","VTA-1","F-602"]]}])";
        raw.run("INSERT INTO configuraciones_table (empresa_api_id, sucursal_api_id, nombre, valor) VALUES "
                "(3, 5, 'VENTAS_REGISTRO_ERP_PENDIENTE', '" +
                held + "')");
        // The same setting name for another company, with a value that is not JSON. It must
        // neither stop the upgrade nor be deleted.
        raw.run("INSERT INTO configuraciones_table (empresa_api_id, sucursal_api_id, nombre, valor) VALUES "
                "(4, 6, 'VENTAS_REGISTRO_ERP_PENDIENTE', 'no es una lista')");
        // Same company and branch as the good list but another name, to show that only the pending
        // entries are taken out.
        raw.run("INSERT INTO configuraciones_table (empresa_api_id, sucursal_api_id, nombre, valor) VALUES "
                "(3, 5, 'SYNC_VENTAS', 'S')");
    }
    // Company and branch come from the settings row, 3 and 5, as the entries do not carry them.
    // inicio is only compared with 0, so the test does not rest on its exact number. A NULL in
    // folios would turn the whole line into NULL, so the line for 601 ending in "|" means an empty
    // text.
    const QString journal = "SELECT corvane_id || '|' || no_orden || '|' || empresa_api_id || '|' || "
                            "sucursal_api_id || '|' || (inicio > 0) || '|' || folios FROM ventas_registro_erp_table "
                            "ORDER BY corvane_id";
    const QString rows =
        "SELECT empresa_api_id || '|' || nombre || '|' || valor FROM configuraciones_table ORDER BY id";
    {
        auto first = makeDb();
        wait(first->customSelect("SELECT 1;"));
        wait(first->close());
    }
    {
        RawSqlite raw(dbPath());
        EXPECT_EQ(raw.value("PRAGMA user_version"), "8");
        EXPECT_EQ(raw.rows(journal),
                  QStringList({"601|N-601|3|5|1|", R"(602|N-602|3|5|1|[["DOC-1","VTA-1","F-602"]])"}));
        // The row that could not be read stays for a person to look at; the others are untouched.
        EXPECT_EQ(raw.rows(rows), QStringList({"4|VENTAS_REGISTRO_ERP_PENDIENTE|no es una lista", "3|SYNC_VENTAS|S"}));
        raw.run("DELETE FROM ventas_registro_erp_table WHERE corvane_id = 601"); // released meanwhile
    }
    auto second = makeDb();
    wait(second->customSelect("SELECT 1;"));
    RawSqlite raw(dbPath());
    // Only 602 is left. Had the second opening moved the list again, 601 would be back and its
    // sale would count as pending once more.
    EXPECT_EQ(raw.rows(journal), QStringList({R"(602|N-602|3|5|1|[["DOC-1","VTA-1","F-602"]])"}))
        << "moved once: a released entry does not come back";
}

} // namespace
} // namespace corvane::test
