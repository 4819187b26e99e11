#pragma once

#include "store/sqlite/sql_table.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

class SqlSession;

// The schema of the local database: nine tables (in schema order), two triggers, the sales
// registration journal, the version kept in user_version and the steps that bring older
// files up to it.
class CorvaneSchema {
public:
    static constexpr int schemaVersion = 8;

    static const SqlTable &documentosFoliosorigenTable();
    static const SqlTable &ventasTable();
    static const SqlTable &articulosTable();
    static const SqlTable &configuracionesTable();
    static const SqlTable &existenciasArticuloTable();
    static const SqlTable &preciosArticulosTable();
    static const SqlTable &empresasTable();
    static const SqlTable &categoriaTable();
    static const SqlTable &etiquetaTable();

    // The nine tables in schema order (the order of the create step).
    static const std::vector<SqlTable> &tables();

    // The two triggers that keep the previous stock and price, as the create step runs them.
    static QString existenciasTriggerSql();
    static QString preciosTriggerSql();

    // Look-up indexes on the columns that the data-access objects search by. They change
    // no result; they keep the look-ups of the upserts and the difference query from
    // scanning whole tables.
    static QStringList indexSql();

    // The version check of an opened connection: reads user_version, runs the create
    // step (0) or the upgrade step (any other value but 8), stores 8. Two objects that
    // open one old file at once are serialised by SQLite's write lock.
    static void migrate(SqlSession &session);

    // Version 8: the table of price-and-stock changes not yet accepted by the platform (and
    // the sales registration journal, saleJournalStep).
    static void createPendingPushTable(SqlSession &session);

    // Steps, public for tests.
    static void createStep(SqlSession &session);
    static void upgradeStep(SqlSession &session, int from);
    static bool columnExists(SqlSession &session, const QString &table, const QString &column);
    static int userVersion(SqlSession &session);

    // The sales registration journal (ventas_registro_erp_table): one row per sale whose post
    // to the ERP is not settled, kept apart from the settings rows.
    static QString saleJournalTableSql();
    // Creates the journal table when missing. From a file below version 8 it also moves the
    // entries of the settings rows "VENTAS_REGISTRO_ERP_PENDIENTE" (where version 7 kept the
    // journal) into the table and deletes those rows; a row whose value cannot be read is
    // left in place with an error entry in the log.
    static void saleJournalStep(SqlSession &session, int from);
};

} // namespace corvane
