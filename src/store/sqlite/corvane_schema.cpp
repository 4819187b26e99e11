/*
 * Describes the nine tables of the local SQLite file and brings a file to the current schema
 * version. The table functions hold the definitions; createStep() turns them into a new file and
 * upgradeStep() adds to an older one what it lacks, sharing the definitions of the later columns.
 * migrate() is the entry: it reads the version stored in the file, runs one of the two steps in a
 * transaction together with the new version number, and then lets ensureSupportObjects() add
 * missing tables and indexes. That last pass runs on a current file too.
 */
#include "store/sqlite/corvane_schema.h"

#include "store/sqlite/daos/pendiente_publicacion_dao.h"
#include "store/sqlite/sql_session.h"

#include <QSet>

namespace corvane {

namespace {

// Takes the column by value and returns the changed copy, like the helpers below, so that they
// wrap around a column builder inside a table's list. The constraint text is replaced, not added
// to.
SqlColumn unique(SqlColumn column) {
    column.constraint = QStringLiteral("UNIQUE");
    return column;
}

SqlColumn redacted(SqlColumn column, SqlRedaction redaction) {
    column.redaction = redaction;
    return column;
}

// Sets kind and value together. There is one variant for each C++ type in use, so that N, 0.0 and
// 0 are handed over as text, real and integer.
SqlColumn withTextDefault(SqlColumn column, const QString &value) {
    column.defaultKind = SqlDefault::literal;
    column.defaultValue = value;
    return column;
}

SqlColumn withRealDefault(SqlColumn column, double value) {
    column.defaultKind = SqlDefault::literal;
    column.defaultValue = value;
    return column;
}

SqlColumn withIntDefault(SqlColumn column, qint64 value) {
    column.defaultKind = SqlDefault::literal;
    column.defaultValue = value;
    return column;
}

// The current definitions of the columns that the upgrade step adds to older files.
SqlColumn apiIdColumn() {
    // Used by ventasTable() for new files and by upgradeStep() for old ones, so a change here
    // reaches both. SQLite refuses ADD COLUMN for a UNIQUE column, and for a NOT NULL column
    // without a non-null default, which limits what these shared definitions may become.
    return intColumn(QStringLiteral("api_id"), true);
}
SqlColumn syncParcialColumn() {
    return withTextDefault(textColumn(QStringLiteral("sync_parcial"), false, 0, 1), QStringLiteral("N"));
}
SqlColumn actualizadoColumn() {
    return boolColumn(QStringLiteral("actualizado"), false);
}
SqlColumn eliminadoColumn() {
    return boolColumn(QStringLiteral("eliminado"), false);
}

} // namespace

// Built on the first call and kept until the program ends, as in the other table functions, so
// callers may hold the reference. Editing a list changes tables created from then on; a file that
// already has the table needs a step in upgradeStep().
const SqlTable &CorvaneSchema::documentosFoliosorigenTable() {
    static const SqlTable table(QStringLiteral("documentos_foliosorigen_table"),
                                QStringLiteral("DocumentosFoliosorigenTable"),
                                {
                                    rowIdColumn(),
                                    intColumn(QStringLiteral("corvane_id"), false),
                                    textColumn(QStringLiteral("corvane_folio"), false, 1, 10),
                                    textColumn(QStringLiteral("erp_id"), true, 0, 50),
                                    textColumn(QStringLiteral("erp_folio"), true, 0, 15),
                                    textColumn(QStringLiteral("documento"), true, 0, 20),
                                    boolColumn(QStringLiteral("cancelado"), false),
                                    withIntDefault(intColumn(QStringLiteral("articulo_id"), false), 0),
                                    dateTimeColumn(QStringLiteral("fecha_registro"), true, false),
                                    dateTimeColumn(QStringLiteral("fecha_actualizacion"), false, true),
                                });
    return table;
}

// no_orden and folio are unique one by one, not together with the company: once company 1 has
// order A1, company 2 cannot store A1. SQLite counts NULLs as different, so NULL folios do not
// clash.
const SqlTable &CorvaneSchema::ventasTable() {
    static const SqlTable table(
        QStringLiteral("ventas_table"), QStringLiteral("VentasTable"),
        {
            rowIdColumn(),
            apiIdColumn(),
            intColumn(QStringLiteral("empresa_api_id"), false),
            intColumn(QStringLiteral("sucursal_api_id"), false),
            unique(textColumn(QStringLiteral("no_orden"), false, 1, 50)),
            unique(textColumn(QStringLiteral("folio"), true, 0, 50)),
            realColumn(QStringLiteral("descuento_importe"), false),
            textColumn(QStringLiteral("estatus"), false, 1, 20),
            realColumn(QStringLiteral("importe_total"), true),
            withTextDefault(textColumn(QStringLiteral("registrado"), false, 1, 1), QStringLiteral("N")),
            dateTimeColumn(QStringLiteral("fecha_registro"), false, false),
            dateTimeColumn(QStringLiteral("fecha_orden"), true, false),
            dateTimeColumn(QStringLiteral("fecha_actualizacion"), false, true),
        });
    return table;
}

// upgradeStep() appends sync_parcial, actualizado and eliminado to the end of an old table, while
// a new one has them as listed here. Code that reads this table must therefore go by column name,
// not by position; the same holds for api_id in ventas_table.
const SqlTable &CorvaneSchema::articulosTable() {
    static const SqlTable table(
        QStringLiteral("articulos_table"), QStringLiteral("ArticulosTable"),
        {
            rowIdColumn(),
            intColumn(QStringLiteral("empresa_api_id"), false),
            intColumn(QStringLiteral("sucursal_api_id"), false),
            textColumn(QStringLiteral("clave"), false, 1, 50),
            textColumn(QStringLiteral("sku"), true, 0, 50),
            textColumn(QStringLiteral("nombre"), true, 0, 500),
            boolColumn(QStringLiteral("es_paquete"), false),
            textColumn(QStringLiteral("clave_categoria"), true, 0, 100),
            textColumn(QStringLiteral("clave_etiqueta"), true, 0, 100),
            textColumn(QStringLiteral("clave_departamento"), true, 0, 100),
            boolColumn(QStringLiteral("bulk"), true),
            actualizadoColumn(),
            eliminadoColumn(),
            dateTimeColumn(QStringLiteral("fecha_registro"), false, true),
            dateTimeColumn(QStringLiteral("fecha_actualizacion"), false, true),
            syncParcialColumn(),
        },
        {{QStringLiteral("clave"), QStringLiteral("sucursal_api_id"), QStringLiteral("empresa_api_id")}});
    return table;
}

const SqlTable &CorvaneSchema::configuracionesTable() {
    static const SqlTable table(
        QStringLiteral("configuraciones_table"), QStringLiteral("ConfiguracionesTable"),
        {
            rowIdColumn(),
            intColumn(QStringLiteral("empresa_api_id"), false),
            intColumn(QStringLiteral("sucursal_api_id"), false),
            textColumn(QStringLiteral("nombre"), false, 1, 100),
            redacted(textColumn(QStringLiteral("valor"), false, 1, 1000), SqlRedaction::secretSettingRow),
            dateTimeColumn(QStringLiteral("fecha_sincronizacion_inicial"), true, false),
        });
    return table;
}

// exist_anterior starts at 0.0 and is then written by the trigger of existenciasTriggerSql() when
// existencia is updated.
const SqlTable &CorvaneSchema::existenciasArticuloTable() {
    static const SqlTable table(QStringLiteral("existencias_articulo_table"),
                                QStringLiteral("ExistenciasArticuloTable"),
                                {
                                    rowIdColumn(),
                                    intColumn(QStringLiteral("empresa_api_id"), false),
                                    intColumn(QStringLiteral("sucursal_api_id"), false),
                                    textColumn(QStringLiteral("clave_articulo"), false, 1, 50),
                                    textColumn(QStringLiteral("clave_almacen"), false, 1, 50),
                                    realColumn(QStringLiteral("existencia"), true),
                                    withRealDefault(realColumn(QStringLiteral("exist_anterior"), false), 0.0),
                                    dateTimeColumn(QStringLiteral("fecha_actualizacion"), false, true),
                                });
    return table;
}

const SqlTable &CorvaneSchema::preciosArticulosTable() {
    static const SqlTable table(QStringLiteral("precios_articulos_table"), QStringLiteral("PreciosArticulosTable"),
                                {
                                    rowIdColumn(),
                                    intColumn(QStringLiteral("empresa_api_id"), false),
                                    intColumn(QStringLiteral("sucursal_api_id"), false),
                                    textColumn(QStringLiteral("clave_articulo"), false, 1, 50),
                                    textColumn(QStringLiteral("clave_lista_precio"), false, 1, 50),
                                    realColumn(QStringLiteral("precio"), false),
                                    realColumn(QStringLiteral("precio_anterior"), true),
                                    dateTimeColumn(QStringLiteral("fecha_actualizacion"), false, true),
                                });
    return table;
}

const SqlTable &CorvaneSchema::empresasTable() {
    static const SqlTable table(
        QStringLiteral("empresas_table"), QStringLiteral("EmpresasTable"),
        {
            rowIdColumn(),
            intColumn(QStringLiteral("empresa_api_id"), false),
            intColumn(QStringLiteral("sucursal_api_id"), false),
            textColumn(QStringLiteral("erp"), false, 1, 100),
            textColumn(QStringLiteral("nombre"), false, 1, 100),
            textColumn(QStringLiteral("sucursal"), false, 1, 100),
            textColumn(QStringLiteral("usuario"), true, 0, 100),
            redacted(textColumn(QStringLiteral("password"), true, 0, 100), SqlRedaction::always),
            redacted(textColumn(QStringLiteral("token"), true, 0, 1500), SqlRedaction::always),
            dateTimeColumn(QStringLiteral("fecha_Expira"), true, false),
            dateTimeColumn(QStringLiteral("fecha_ultima_sincro"), true, false),
        });
    return table;
}

// sucursal_api_id comes before empresa_api_id here and in etiqueta_table, the reverse of the
// tables above that have both, which matters to an INSERT without column names.
const SqlTable &CorvaneSchema::categoriaTable() {
    static const SqlTable table(QStringLiteral("categoria_table"), QStringLiteral("CategoriaTable"),
                                {
                                    rowIdColumn(),
                                    textColumn(QStringLiteral("clave_categoria"), false, 1, 100),
                                    textColumn(QStringLiteral("nombre"), false, 1, 255),
                                    intColumn(QStringLiteral("sucursal_api_id"), false),
                                    intColumn(QStringLiteral("empresa_api_id"), false),
                                    dateTimeColumn(QStringLiteral("fecha_creacion"), false, true),
                                    dateTimeColumn(QStringLiteral("fecha_actualizacion"), true, false),
                                });
    return table;
}

const SqlTable &CorvaneSchema::etiquetaTable() {
    static const SqlTable table(QStringLiteral("etiqueta_table"), QStringLiteral("EtiquetaTable"),
                                {
                                    rowIdColumn(),
                                    textColumn(QStringLiteral("clave_etiqueta"), false, 1, 100),
                                    textColumn(QStringLiteral("nombre"), false, 1, 255),
                                    intColumn(QStringLiteral("sucursal_api_id"), false),
                                    intColumn(QStringLiteral("empresa_api_id"), false),
                                    textColumn(QStringLiteral("padre"), true, 0, 100),
                                    dateTimeColumn(QStringLiteral("fecha_creacion"), false, true),
                                    dateTimeColumn(QStringLiteral("fecha_actualizacion"), true, false),
                                });
    return table;
}

const std::vector<SqlTable> &CorvaneSchema::tables() {
    // The vector holds copies of the descriptors. Its order is the order in which createStep()
    // creates the tables and ensureSupportObjects() looks for them; a table left out here is
    // handled by neither loop.
    static const std::vector<SqlTable> all{
        documentosFoliosorigenTable(),
        ventasTable(),
        articulosTable(),
        configuracionesTable(),
        existenciasArticuloTable(),
        preciosArticulosTable(),
        empresasTable(),
        categoriaTable(),
        etiquetaTable(),
    };
    return all;
}

// Keeps the value that existencia had before: an update from 5 to 8 leaves exist_anterior at 5,
// and one from NULL to 8 leaves 0.0. It fires when an UPDATE names existencia, even with the same
// value, so 8 to 8 then gives 8. The inner UPDATE sets another column and does not fire it again.
QString CorvaneSchema::existenciasTriggerSql() {
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_existencias_set_anterior "
                          "AFTER UPDATE OF existencia ON existencias_articulo_table "
                          "FOR EACH ROW BEGIN "
                          "UPDATE existencias_articulo_table SET exist_anterior = COALESCE(OLD.existencia, 0.0) "
                          "WHERE rowid = NEW.rowid; "
                          "END;");
}

// Works as the trigger above, for precio: 10.5 to 12 leaves precio_anterior at 10.5. INSERT OR
// REPLACE deletes and inserts, so it does not fire these update triggers. Because of IF NOT
// EXISTS, a changed body does not reach a file that already has the trigger.
QString CorvaneSchema::preciosTriggerSql() {
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_precios_set_anterior "
                          "AFTER UPDATE OF precio ON precios_articulos_table "
                          "FOR EACH ROW BEGIN "
                          "UPDATE precios_articulos_table SET precio_anterior = COALESCE(OLD.precio, 0.0) "
                          "WHERE rowid = NEW.rowid; "
                          "END;");
}

// Each name must follow IF NOT EXISTS and end at a blank, because indexName() cuts it out of the
// text. An existing index is recognised by name alone, so changed columns need a new name. Column
// order counts too: the ventas index serves one company with a range of fecha_orden, and the first
// two can serve a search by clave_articulo alone.
QStringList CorvaneSchema::indexSql() {
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_existencias_articulo_clave ON existencias_articulo_table "
                       "(clave_articulo, empresa_api_id, sucursal_api_id);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_precios_articulos_clave ON precios_articulos_table "
                       "(clave_articulo, empresa_api_id, sucursal_api_id);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_documentos_foliosorigen_corvane_id ON "
                       "documentos_foliosorigen_table (corvane_id);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_documentos_foliosorigen_corvane_folio ON "
                       "documentos_foliosorigen_table (corvane_folio);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_ventas_fecha_orden ON ventas_table "
                       "(empresa_api_id, fecha_orden);"),
    };
}

int CorvaneSchema::userVersion(SqlSession &session) {
    const QList<SqlRow> rows = session.executeDirect(QStringLiteral("PRAGMA user_version;"));
    // SQLite keeps this number in the file header and gives 0 for a file that has not set it,
    // which migrate() takes as a new file.
    return rows.isEmpty() ? 0 : static_cast<int>(rows.first().value(0).toLongLong());
}

bool CorvaneSchema::columnExists(SqlSession &session, const QString &table, const QString &column) {
    const QList<SqlRow> rows =
        session.executeDirect(QStringLiteral("PRAGMA table_info('") + table + QStringLiteral("');"));
    for (const SqlRow &row : rows) {
        // Compared with case, though SQLite ignores case in column names, so a step must spell its
        // column as the file does.
        if (row.value(QStringLiteral("name")).toString() == column)
            return true;
    }
    return false;
}

void CorvaneSchema::createStep(SqlSession &session) {
    // Tables come before the triggers, which SQLite refuses to create on a missing table. The
    // indexes of indexSql() are not made here; migrate() leaves them to ensureSupportObjects().
    for (const SqlTable &table : tables())
        session.executeDirect(table.createSql());
    session.executeDirect(existenciasTriggerSql());
    session.executeDirect(preciosTriggerSql());
    createPendingPushTable(session);
    saleJournalStep(session, 0);
}

void CorvaneSchema::createPendingPushTable(SqlSession &session) {
    session.executeDirect(PendientePublicacionDao::createTableSql());
}

void CorvaneSchema::upgradeStep(SqlSession &session, int from) {
    struct Step {
        // Files with a version less than this number take the step: 6 takes in versions 1 to 5.
        int below;
        QString table;
        SqlColumn column;
        QString fill; // the repair of NULLs, run whether or not the column was just added
    };
    const std::vector<Step> steps{
        {2, QStringLiteral("ventas_table"), apiIdColumn(), {}},
        {5, QStringLiteral("articulos_table"), syncParcialColumn(),
         QStringLiteral("UPDATE articulos_table SET sync_parcial = 'N' WHERE sync_parcial IS NULL;")},
        {6, QStringLiteral("articulos_table"), actualizadoColumn(),
         QStringLiteral("UPDATE articulos_table SET actualizado = 0 WHERE actualizado IS NULL;")},
        {7, QStringLiteral("articulos_table"), eliminadoColumn(),
         QStringLiteral("UPDATE articulos_table SET eliminado = 0 WHERE eliminado IS NULL;")},
    };
    for (const Step &step : steps) {
        // From version 5 the first two steps are skipped and the last two add actualizado and
        // eliminado; from version 1 all four run.
        if (from >= step.below)
            continue;
        // ADD COLUMN fails on a name that is already there, so a file whose version number lags
        // behind its columns is checked first.
        if (!columnExists(session, step.table, step.column.name))
            session.executeDirect(QStringLiteral("ALTER TABLE \"") + step.table + QStringLiteral("\" ADD COLUMN ") +
                                  step.column.definition() + QLatin1Char(';'));
        // The repairs touch rows with NULL only, so running one again has no further effect.
        // api_id has none, and its NULLs stay.
        if (!step.fill.isEmpty())
            session.executeDirect(step.fill);
    }
    if (from < 8)
        createPendingPushTable(session);
    saleJournalStep(session, from);
}

namespace {

// Tables that the data-access objects read and write. A file from an older version that
// lacks one of them would fail every operation on it, so it is created (empty) beside the
// upgrade; the company table, which nothing uses, is left as the file has it.
bool isUsedTable(const SqlTable &table) {
    return table.name() != QStringLiteral("empresas_table");
}

// Takes the word after the marker: "CREATE INDEX IF NOT EXISTS idx_ventas_fecha_orden ON ..."
// gives idx_ventas_fecha_orden. Without the marker the search returns -1 and the cut falls
// elsewhere in the text, so the marker is required.
QString indexName(const QString &sql) {
    const QString marker = QStringLiteral("IF NOT EXISTS ");
    const qsizetype start = sql.indexOf(marker) + marker.size();
    return sql.mid(start, sql.indexOf(QLatin1Char(' '), start) - start);
}

// Missing used tables and look-up indexes, created only when something is missing so
// that opening a complete file takes no write lock.
void ensureSupportObjects(SqlSession &session) {
    QSet<QString> present;
    const QList<SqlRow> rows =
        session.executeDirect(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'index');"));
    for (const SqlRow &row : rows)
        present.insert(row.value(0).toString());

    QStringList missing;
    for (const SqlTable &table : CorvaneSchema::tables()) {
        if (isUsedTable(table) && !present.contains(table.name()))
            missing << table.createSql();
    }
    // Indexes are added after the tables, since an index made here may belong to a table made in
    // the same run.
    for (const QString &sql : CorvaneSchema::indexSql()) {
        if (!present.contains(indexName(sql)))
            missing << sql;
    }
    // These two tables are not in tables(), so their names are repeated here and must match the
    // CREATE statements; otherwise the table would look missing at each opening.
    if (!present.contains(QStringLiteral("publicaciones_pendientes_table")))
        missing << PendientePublicacionDao::createTableSql();
    if (!present.contains(QStringLiteral("ventas_registro_erp_table")))
        missing << CorvaneSchema::saleJournalTableSql();
    if (missing.isEmpty())
        return;
    session.transaction([&] {
        for (const QString &sql : missing)
            session.executeDirect(sql);
    });
}

} // namespace

void CorvaneSchema::migrate(SqlSession &session) {
    if (userVersion(session) != schemaVersion) {
        // The write lock first, then the version again: a second object that opens the same
        // old file at the same moment waits here and then finds nothing left to do.
        session.transaction([&] {
            const int found = userVersion(session);
            if (found == schemaVersion)
                return;
            if (found == 0)
                createStep(session);
            else
                upgradeStep(session, found);
            session.executeDirect(QStringLiteral("PRAGMA user_version = ") + QString::number(schemaVersion) +
                                  QLatin1Char(';'));
        });
    }
    ensureSupportObjects(session);
}

} // namespace corvane
