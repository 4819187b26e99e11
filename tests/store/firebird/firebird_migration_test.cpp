/*
 * Runs migrateToVersion2 on schemas in different states and checks both its log trail and the
 * tables it leaves. Each migration step logs its own key, so the ordered list of keys shows which
 * steps ran, were skipped or failed. A test that needs a schema shapes it through m_db first and
 * connects the store afterwards; the results are then read mostly through m_db, independently of
 * the store. The cases are a first and a repeated run, rows moved into a new table, a missing
 * table, objects that already exist in another shape, and no connection.
 */
#include "firebird_test_support.h"

#include "store/firebird/firebird_bd.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Has no SetUp of its own: each test picks its starting schema and decides whether to connect.
class FirebirdMigrationTest : public FirebirdServerTest {
protected:
    // Keeps the order of the log and takes every key with the prefix, errors and moved rows
    // included. It reads the whole history, so a test that runs the migration twice has to clear
    // the history in between to see the second run alone.
    QStringList migrationKeys() const {
        QStringList keys;
        for (const LogEntry &e : AppLogger::instance().history())
            if (e.key.startsWith(QStringLiteral("FIREBIRD_MIGRATION")))
                keys << e.key;
        return keys;
    }

    // Every column of the program's tables with its type and default: the whole schema the
    // migration can touch.
    QStringList schema() {
        // One string per column, such as "VENTAS.REGISTRADO VARCHAR(2) DEFAULT 'SI'". Two
        // snapshots are compared as lists, so a changed type, default or column order counts as a
        // difference, not just a new name.
        QStringList out;
        for (const char *table :
             {"VENTAS", "ARTICULOS", "CATEGORIAS", "ETIQUETAS", "PUBLICACIONES_PENDIENTES", "VENTAS_REGISTRO_ERP"}) {
            const QString name = QString::fromLatin1(table);
            for (const QString &column : m_db.columns(name))
                out << name + QLatin1Char('.') + column + QLatin1Char(' ') + m_db.columnType(name, column);
        }
        return out;
    }
};

// In the order the steps run, because the tests compare the whole list. A new migration step needs
// its key at the matching position; skipKeys() follows from this list.
const QStringList kSuccessKeys = {
    QStringLiteral("FIREBIRD_MIGRATION_SUCCESS"),
    QStringLiteral("FIREBIRD_MIGRATION_REGISTRADO_SUCCESS"),
    QStringLiteral("FIREBIRD_MIGRATION_CATEGORIA_SUCCESS"),
    QStringLiteral("FIREBIRD_MIGRATION_ETIQUETA_SUCCESS"),
    QStringLiteral("FIREBIRD_MIGRATION_ES_PAQUETE_SUCCESS"),
    QStringLiteral("FIREBIRD_MIGRATION_SYNC_PARCIAL_SUCCESS"),
    QStringLiteral("FIREBIRD_MIGRATION_ACTUALIZADO_SUCCESS"),
    QStringLiteral("FIREBIRD_MIGRATION_ELIMINADO_SUCCESS"),
    QStringLiteral("FIREBIRD_MIGRATION_CATEGORIAS_TABLE_SUCCESS"),
    QStringLiteral("FIREBIRD_MIGRATION_ETIQUETAS_TABLE_SUCCESS"),
    QStringLiteral("FIREBIRD_MIGRATION_PENDIENTES_TABLE_SUCCESS"),
    QStringLiteral("FIREBIRD_MIGRATION_VENTAS_REGISTRO_TABLE_SUCCESS"),
};

// Turns FIREBIRD_MIGRATION_SUCCESS into FIREBIRD_MIGRATION_SKIP and so on, in the same order. The
// loop takes each key by value because replace() changes the string in place.
QStringList skipKeys() {
    QStringList keys;
    for (QString key : kSuccessKeys)
        keys << key.replace(QStringLiteral("_SUCCESS"), QStringLiteral("_SKIP"));
    return keys;
}

TEST_F(FirebirdMigrationTest, AddsColumnsAndTablesOnceAndChangesNothingTheSecondTime) {
    ASSERT_TRUE(m_db.reset(FirebirdTestDb::Schema::base)) << m_db.error().toStdString();
    ASSERT_TRUE(connect());

    EXPECT_TRUE(run(store().migrateToVersion2()));
    // Equality of the full list also rules out an error entry or a moved-rows entry: with no
    // journal rows to move, that step logs nothing under this prefix.
    EXPECT_EQ(migrationKeys(), kSuccessKeys);
    const QList<LogEntry> done = entriesWithKey(QStringLiteral("FIREBIRD_MIGRATION_REGISTRADO_SUCCESS"));
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.first().level, LogLevel::info);
    EXPECT_EQ(done.first().message, QStringLiteral("Columna REGISTRADO agregada a tabla VENTAS"));

    EXPECT_EQ(m_db.columnType(QStringLiteral("VENTAS"), QStringLiteral("API_ID")), QStringLiteral("INTEGER"));
    EXPECT_EQ(m_db.columnType(QStringLiteral("VENTAS"), QStringLiteral("REGISTRADO")),
              QStringLiteral("VARCHAR(2) DEFAULT 'SI'"));
    EXPECT_EQ(m_db.columnType(QStringLiteral("ARTICULOS"), QStringLiteral("CLAVE_CATEGORIA")),
              QStringLiteral("VARCHAR(100)"));
    EXPECT_EQ(m_db.columnType(QStringLiteral("ARTICULOS"), QStringLiteral("CLAVE_ETIQUETA")),
              QStringLiteral("VARCHAR(100)"));
    for (const char *flag : {"ES_PAQUETE", "SYNC_PARCIAL", "ACTUALIZADO", "ELIMINADO"})
        EXPECT_EQ(m_db.columnType(QStringLiteral("ARTICULOS"), QString::fromLatin1(flag)),
                  QStringLiteral("VARCHAR(2) DEFAULT 'N'"))
            << flag;
    // Column order is part of the check. The extra parentheses keep the macro from splitting the
    // braced list at its commas.
    EXPECT_EQ(m_db.columns(QStringLiteral("CATEGORIAS")),
              (QStringList{"ID", "CLAVE_CATEGORIA", "NOMBRE", "EMPRESA_API_ID", "SUCURSAL_API_ID", "FECHA_CREACION",
                           "FECHA_ACTUALIZACION"}));
    EXPECT_EQ(m_db.columns(QStringLiteral("ETIQUETAS")),
              (QStringList{"ID", "CLAVE_ETIQUETA", "NOMBRE", "PADRE", "EMPRESA_API_ID", "SUCURSAL_API_ID",
                           "FECHA_CREACION", "FECHA_ACTUALIZACION"}));
    // The program's own table of price and stock changes not yet accepted by the platform.
    EXPECT_EQ(
        m_db.columns(QStringLiteral("PUBLICACIONES_PENDIENTES")),
        (QStringList{"ID", "EMPRESA_API_ID", "SUCURSAL_API_ID", "CLAVE_ARTICULO", "TIPO", "CLAVE", "FECHA_REGISTRO"}));
    // Existing rows take the defaults of the new flag columns.
    ASSERT_TRUE(m_db.exec(QStringLiteral("INSERT INTO ARTICULOS (CLAVE, NOMBRE) VALUES ('A1', 'Uno')")));
    // The insert names only CLAVE and NOMBRE, so the four flags counted here can only come from
    // the column defaults.
    EXPECT_EQ(m_db.count(QStringLiteral("SELECT COUNT(*) FROM ARTICULOS WHERE ELIMINADO = 'N' AND SYNC_PARCIAL = "
                                        "'N' AND ACTUALIZADO = 'N' AND ES_PAQUETE = 'N'")),
              1);

    // Taken before the second run, which must report every step as skipped and leave this snapshot
    // unchanged.
    const QStringList after = schema();
    AppLogger::instance().clearHistory();
    EXPECT_TRUE(run(store().migrateToVersion2()));
    EXPECT_EQ(migrationKeys(), skipKeys());
    EXPECT_EQ(entriesWithKey(QStringLiteral("FIREBIRD_MIGRATION_ETIQUETAS_TABLE_SKIP")).first().message,
              QStringLiteral("La tabla ETIQUETAS ya existe"));
    EXPECT_EQ(schema(), after);
    // The migrated schema is exactly the one the other suites work on.
    EXPECT_EQ(m_db.columns(QStringLiteral("ARTICULOS")).size(), 14);
}

// Pending sales start as JSON inside a CONFIGURACIONES row; the migration turns each array element
// into a journal entry and deletes the source row. Three rows are prepared: a readable one, an
// unreadable one and one under an unrelated name.
TEST_F(FirebirdMigrationTest, TheSaleJournalRowsMoveIntoTheirTableOnce) {
    ASSERT_TRUE(m_db.reset(FirebirdTestDb::Schema::base));
    // The two literals join into one JSON array: sale 601 without links, and sale 602 with a
    // single link of three strings.
    const QString held = R"([{"id":601,"o":"N-601","t":"2025-03-05T09:07:00"},)"
                         R"({"id":602,"o":"N-602","t":"2025-03-05T09:08:00","l":[["DOC-1","VTA-1","F-602"]]}])";
    // The JSON is pasted straight into a quoted SQL literal, which works only as long as it
    // contains no single quote.
    ASSERT_TRUE(m_db.exec(QStringLiteral("INSERT INTO CONFIGURACIONES (NOMBRE, VALOR, EMPRESA_API_ID, "
                                         "SUCURSAL_API_ID) VALUES ('VENTAS_REGISTRO_ERP_PENDIENTE', '") +
                          held + QStringLiteral("', 3, 5)")));
    ASSERT_TRUE(m_db.exec(QStringLiteral("INSERT INTO CONFIGURACIONES (NOMBRE, VALOR, EMPRESA_API_ID, "
                                         "SUCURSAL_API_ID) VALUES ('VENTAS_REGISTRO_ERP_PENDIENTE', 'no es una "
                                         "lista', 4, 6)")));
    ASSERT_TRUE(m_db.exec(QStringLiteral("INSERT INTO CONFIGURACIONES (NOMBRE, VALOR, EMPRESA_API_ID, "
                                         "SUCURSAL_API_ID) VALUES ('SYNC_VENTAS', 'S', 3, 5)")));
    ASSERT_TRUE(connect());
    EXPECT_TRUE(run(store().migrateToVersion2()));

    std::vector<SaleRegistrationEntry> entries = run(store().getSaleJournal());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].corvaneId, 601);
    EXPECT_EQ(entries[0].noOrden, QStringLiteral("N-601"));
    // The ids 3 and 5 are not in the JSON; they come from the columns of the row that held it.
    EXPECT_EQ(entries[0].empresaApiId, 3);
    EXPECT_EQ(entries[0].sucursalApiId, 5);
    // Date and time are compared separately, so the check does not depend on the time zone
    // attached to the value.
    EXPECT_EQ(entries[0].inicio.date(), QDate(2025, 3, 5));
    EXPECT_EQ(entries[0].inicio.time(), QTime(9, 7));
    EXPECT_TRUE(entries[0].held());
    ASSERT_EQ(entries[1].links.size(), 1u);
    // The second string of the link triple becomes erpFolio.
    EXPECT_EQ(entries[1].links[0].erpFolio, QStringLiteral("VTA-1"));
    // Of the two rows with this name only the one for 4 and 6 is left, whose value is not a list.
    // It does not make the migration fail either, as the call above returned true.
    EXPECT_EQ(m_db.count(QStringLiteral("SELECT COUNT(*) FROM CONFIGURACIONES WHERE NOMBRE = "
                                        "'VENTAS_REGISTRO_ERP_PENDIENTE'")),
              1)
        << "the unreadable row stays for a person to look at";
    EXPECT_EQ(countWithKey(QStringLiteral("FIREBIRD_MIGRATION_VENTAS_REGISTRO_MOVED")), 1);

    // Released meanwhile, then migrated again: moved once, it does not come back.
    EXPECT_TRUE(run(store().removeSaleJournalEntry(601)));
    // The source row went away with the first move, so this run has nothing to bring 601 back
    // from, and only 602 remains in the journal.
    EXPECT_TRUE(run(store().migrateToVersion2()));
    EXPECT_EQ(run(store().getSaleJournal()).size(), 1u);
    // Three rows were inserted and one was moved out: the unreadable row and SYNC_VENTAS are left.
    EXPECT_EQ(m_db.count(QStringLiteral("SELECT COUNT(*) FROM CONFIGURACIONES")), 2);
}

// The first two steps touch VENTAS and succeed; the third is the first to need ARTICULOS and ends
// the run with a single error entry.
TEST_F(FirebirdMigrationTest, AMissingTableStopsTheMigrationAtThatStep) {
    ASSERT_TRUE(m_db.reset(FirebirdTestDb::Schema::base));
    ASSERT_TRUE(m_db.exec(QStringLiteral("DROP TABLE ARTICULOS")));
    ASSERT_TRUE(connect());

    EXPECT_FALSE(run(store().migrateToVersion2()));
    EXPECT_EQ(migrationKeys(), (QStringList{QStringLiteral("FIREBIRD_MIGRATION_SUCCESS"),
                                            QStringLiteral("FIREBIRD_MIGRATION_REGISTRADO_SUCCESS"),
                                            QStringLiteral("FIREBIRD_MIGRATION_ERROR")}));
    const QList<LogEntry> errors = entriesWithKey(QStringLiteral("FIREBIRD_MIGRATION_ERROR"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().level, LogLevel::error);
    EXPECT_TRUE(errors.first().message.startsWith(QStringLiteral("Error al migrar Firebird a versión 2: ")));
    // Both tables are created after the ARTICULOS columns, so they must not exist yet.
    EXPECT_FALSE(m_db.tableExists(QStringLiteral("CATEGORIAS")));
    EXPECT_FALSE(m_db.tableExists(QStringLiteral("ETIQUETAS")));
    // Steps finished before the failure stay in place; the migration is not undone as a whole.
    EXPECT_TRUE(m_db.columns(QStringLiteral("VENTAS")).contains(QStringLiteral("REGISTRADO")));
}

// The migration goes by name alone: a column or table that already exists is skipped whatever its
// type or columns. Here ELIMINADO stays INTEGER instead of VARCHAR(2), and CATEGORIAS keeps its
// single column.
TEST_F(FirebirdMigrationTest, ExistingObjectsOfAnotherShapeAreLeftAlone) {
    ASSERT_TRUE(m_db.reset(FirebirdTestDb::Schema::base));
    ASSERT_TRUE(m_db.exec(QStringLiteral("ALTER TABLE ARTICULOS ADD ELIMINADO INTEGER")));
    ASSERT_TRUE(m_db.exec(QStringLiteral("CREATE TABLE CATEGORIAS (OTRA VARCHAR(10))")));
    ASSERT_TRUE(connect());

    EXPECT_TRUE(run(store().migrateToVersion2()));
    EXPECT_EQ(m_db.columnType(QStringLiteral("ARTICULOS"), QStringLiteral("ELIMINADO")), QStringLiteral("INTEGER"));
    EXPECT_EQ(m_db.columns(QStringLiteral("CATEGORIAS")), QStringList{QStringLiteral("OTRA")});
    EXPECT_EQ(countWithKey(QStringLiteral("FIREBIRD_MIGRATION_ELIMINADO_SKIP")), 1);
    EXPECT_EQ(countWithKey(QStringLiteral("FIREBIRD_MIGRATION_CATEGORIAS_TABLE_SKIP")), 1);
    // A skipped step does not end the run: ETIQUETAS comes after CATEGORIAS and is still created.
    EXPECT_EQ(countWithKey(QStringLiteral("FIREBIRD_MIGRATION_ETIQUETAS_TABLE_SUCCESS")), 1);
}

// connect() is left out on purpose, so the store has no attachment at all. The run must end before
// its first step, without even a FIREBIRD_MIGRATION_ERROR entry, which migrationKeys() would pick
// up.
TEST_F(FirebirdMigrationTest, WithoutAConnectionItIsFalseAfterTheConnectionEntry) {
    EXPECT_FALSE(run(store().migrateToVersion2()));
    EXPECT_EQ(countWithKey(QStringLiteral("FIREBIRD_NO_CONNECTION")), 1);
    EXPECT_TRUE(migrationKeys().isEmpty());
}

} // namespace
