/*
 * Checks how the Firebird store keeps settings rows and company rows: insert, update, delete, mass
 * save, and the masking of secrets in the log. Each test starts on a freshly reset, migrated
 * schema with a connected store. Rows go in through the store and are read back either through it
 * or with plain SQL, while the log history shows which failures were reported and at what level.
 * The tests also pin what counts as success, which differs between settings and company updates.
 */
#include "firebird_test_support.h"

#include "store/firebird/firebird_bd.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

Configuracion row(const QString &nombre, const QString &valor, qint64 empresa = 7, qint64 sucursal = 3) {
    Configuracion c;
    c.nombre = nombre;
    c.valor = valor;
    c.empresaApiId = empresa;
    c.sucursalApiId = sucursal;
    return c;
}

class FirebirdSettingsTest : public FirebirdServerTest {
protected:
    void SetUp() override {
        FirebirdServerTest::SetUp();
        ASSERT_TRUE(m_db.reset(FirebirdTestDb::Schema::migrated)) << m_db.error().toStdString();
        ASSERT_TRUE(connect());
    }
    bool insert(const Configuracion &c) { return run(store().insertConfiguracion(c)); }
    QString valueOf(const QString &nombre, qint64 empresa = 7, qint64 sucursal = 3) {
        const FirebirdRead<Configuracion> r = run(store().getConfiguracion(nombre, empresa, sucursal));
        return r.value ? r.value->valor : QStringLiteral("<none>");
    }
};

TEST_F(FirebirdSettingsTest, RowsAreKeptPerNameCompanyAndBranch) {
    ASSERT_TRUE(insert(row("SYNC_VENTAS", "S")));
    ASSERT_TRUE(insert(row("SYNC_ARTICULOS", "N")));
    ASSERT_TRUE(insert(row("SYNC_VENTAS", "N", 7, 4)));
    ASSERT_TRUE(insert(row("SYNC_VENTAS", "S", 8, 3)));

    const QList<Configuracion> branch = run(store().getConfiguraciones(7, 3));
    // Two of the four rows: the other two share a name with this branch but belong to branch 4 or
    // to company 8.
    EXPECT_EQ(branch.size(), 2);
    for (const Configuracion &c : branch) {
        EXPECT_EQ(c.empresaApiId, 7);
        EXPECT_EQ(c.sucursalApiId, 3);
        EXPECT_TRUE(c.id.has_value());
    }
    // Without a branch, the row of branch 4 joins the two of branch 3.
    EXPECT_EQ(run(store().getConfiguraciones(7, std::nullopt)).size(), 3);

    EXPECT_EQ(valueOf("SYNC_VENTAS"), QStringLiteral("S"));
    EXPECT_EQ(valueOf("SYNC_VENTAS", 7, 4), QStringLiteral("N"));
    EXPECT_EQ(valueOf("sync_ventas"), QStringLiteral("<none>")); // exact name
    // A name in the wrong case is simply not found; it does not count as a failed read.
    EXPECT_FALSE(run(store().getConfiguracion("sync_ventas", 7, 3)).failed);

    // The update matches by name, company and branch; the row's id plays no part.
    Configuracion changed = row("SYNC_VENTAS", "N");
    // An id that does not belong to the stored row; the update has to succeed regardless.
    changed.id = 987654;
    EXPECT_TRUE(run(store().updateConfiguracion(changed)));
    EXPECT_EQ(valueOf("SYNC_VENTAS"), QStringLiteral("N"));
    EXPECT_EQ(valueOf("SYNC_VENTAS", 8, 3), QStringLiteral("S"));
    // A settings update that matches no row returns false and inserts nothing, as the row count
    // after the deletes confirms.
    EXPECT_FALSE(run(store().updateConfiguracion(row("NO_EXISTE", "x"))));

    EXPECT_TRUE(run(store().deleteConfiguracion(row("SYNC_ARTICULOS", ""))));
    EXPECT_FALSE(run(store().deleteConfiguracion(row("SYNC_ARTICULOS", ""))));
    EXPECT_EQ(run(store().getConfiguraciones(7, 3)).size(), 1);
    // An update or delete without a match is an ordinary answer and leaves no entry in the log.
    EXPECT_TRUE(AppLogger::instance().history().empty());
}

// Rows that the external service duplicated no longer wedge the update or the delete.
TEST_F(FirebirdSettingsTest, DuplicatedRowsAreUpdatedAndDeletedTogether) {
    ASSERT_TRUE(insert(row("PUNTERO_ARTICULO_SYNC", "1")));
    // insertConfiguracion does not look for an existing row, so the same name goes in twice.
    ASSERT_TRUE(insert(row("PUNTERO_ARTICULO_SYNC", "1")));
    EXPECT_TRUE(run(store().updateConfiguracion(row("PUNTERO_ARTICULO_SYNC", "2"))));
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM CONFIGURACIONES WHERE NOMBRE = 'PUNTERO_ARTICULO_SYNC' AND VALOR = '2'"),
              2);
    EXPECT_TRUE(run(store().deleteConfiguracion(row("PUNTERO_ARTICULO_SYNC", ""))));
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM CONFIGURACIONES"), 0);
    EXPECT_EQ(countWithKey("FIREBIRD_UPDATE_CONFIG_ERROR"), 0);
}

TEST_F(FirebirdSettingsTest, MassSaveUpdatesOrInsertsEachRowAndCountsTheStoredOnes) {
    ASSERT_TRUE(insert(row("EMAIL", "viejo@example.com")));
    const QString tooLong(5000, QLatin1Char('X')); // VALOR is VARCHAR(4000)
    const int stored = run(store().masiveSaveConfiguraciones(
        {row("EMAIL", "nuevo@example.com"), row("BRANCH_ID", "12"), row("LARGO", tooLong)}));
    // EMAIL is updated, BRANCH_ID is inserted and LARGO is too long to store, which makes 2 of 3.
    // The failed row does not undo its neighbours.
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(valueOf("EMAIL"), QStringLiteral("nuevo@example.com"));
    EXPECT_EQ(valueOf("BRANCH_ID"), QStringLiteral("12"));
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM CONFIGURACIONES"), 2);
    const QList<LogEntry> failed = entriesWithKey("FIREBIRD_SAVE_CONFIG_ERROR");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().level, LogLevel::info);
    EXPECT_TRUE(failed.first().message.startsWith(QStringLiteral("Error al guardar configuración: ")));

    // The look-up before each write passes its error on: the mass save stops there.
    EXPECT_THROW(run(store().masiveSaveConfiguraciones({row(QString(150, QLatin1Char('N')), "x")})), FirebirdError);
}

TEST_F(FirebirdSettingsTest, CompanyRowsOfAnotherErpAreInvisible) {
    Empresa mine;
    mine.erp = QStringLiteral("VELNOR");
    mine.nombre = QStringLiteral("ana");
    mine.usuario = QStringLiteral("ana");
    mine.sucursal = QStringLiteral("0");
    mine.empresaApiId = 7;
    mine.sucursalApiId = 3;
    mine.password = QStringLiteral("cifrado-base64");
    mine.token = QStringLiteral("token-de-plataforma");
    mine.fechaExpira = QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5));
    mine.fechaUltimaSincro = QDateTime(QDate(2025, 5, 6), QTime(7, 8, 9));
    ASSERT_TRUE(run(store().insertEmpresa(mine)));
    // Only the ERP differs, so the single row read back below shows that the ERP is part of the
    // condition.
    Empresa other = mine;
    other.erp = QStringLiteral("OTRO");
    ASSERT_TRUE(run(store().insertEmpresa(other)));

    std::vector<Empresa> rows = run(store().getEmpresas(7, 3));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().usuario, QStringLiteral("ana"));
    EXPECT_EQ(rows.front().token, QStringLiteral("token-de-plataforma"));
    EXPECT_EQ(rows.front().fechaExpira, mine.fechaExpira);
    EXPECT_TRUE(rows.front().id.has_value());
    EXPECT_TRUE(run(store().getEmpresas(7, 4)).empty());

    // Starts from the row that was read, because it carries the database id by which updateEmpresa
    // finds its target; the record built above has none.
    Empresa refreshed = rows.front();
    refreshed.token = QStringLiteral("token-nuevo");
    EXPECT_TRUE(run(store().updateEmpresa(refreshed)));
    EXPECT_EQ(run(store().getEmpresas(7, 3)).front().token, QStringLiteral("token-nuevo"));
    // The company update succeeds once it ran, even when no row matched.
    refreshed.id = 424242;
    EXPECT_TRUE(run(store().updateEmpresa(refreshed)));
    EXPECT_FALSE(logMentions("cifrado-base64"));
    EXPECT_FALSE(logMentions("token-nuevo"));
}

// A failure whose server text quotes a secret value: the log shows "***" in its place.
TEST_F(FirebirdSettingsTest, SecretsNeverReachTheLogEvenWhenTheServerQuotesThem) {
    ASSERT_TRUE(m_db.exec("CREATE OR ALTER EXCEPTION CORVANE_TEST_ECO 'rechazado'"));
    // Both triggers make every insert fail with a message that contains the new values, so the
    // server's error text itself brings the secrets to the logging code.
    ASSERT_TRUE(m_db.exec("CREATE TRIGGER CORVANE_TEST_ECO_CONFIG FOR CONFIGURACIONES BEFORE INSERT AS BEGIN "
                          "EXCEPTION CORVANE_TEST_ECO 'valor rechazado: ' || NEW.VALOR; END"));
    ASSERT_TRUE(m_db.exec("CREATE TRIGGER CORVANE_TEST_ECO_EMPRESA FOR EMPRESAS BEFORE INSERT AS BEGIN "
                          "EXCEPTION CORVANE_TEST_ECO 'rechazado: ' || NEW.PASSWORD || ' / ' || NEW.TOKEN; END"));
    ASSERT_TRUE(connect()); // the new triggers apply to a fresh attachment

    const QString erpPassword = QStringLiteral("ClaveDelErp-123");
    // The trigger rejects the insert, and the store answers with false instead of passing the
    // exception on.
    EXPECT_FALSE(run(store().insertConfiguracion(row("PASSWORD", erpPassword))));
    Empresa empresa;
    empresa.erp = QStringLiteral("VELNOR");
    empresa.empresaApiId = 7;
    empresa.sucursalApiId = 3;
    empresa.password = QStringLiteral("SecretoCifrado==");
    empresa.token = QStringLiteral("eyJ.token.de.plataforma");
    EXPECT_FALSE(run(store().insertEmpresa(empresa)));

    const QList<LogEntry> config = entriesWithKey("FIREBIRD_SAVE_CONFIG_ERROR");
    ASSERT_EQ(config.size(), 1);
    // The text around the value has to survive: only the secret is replaced, so the entry still
    // tells why the insert failed.
    EXPECT_TRUE(config.first().message.contains(QStringLiteral("valor rechazado: ***")))
        << config.first().message.toStdString();
    const QList<LogEntry> company = entriesWithKey("FIREBIRD_SAVE_EMPRESA_ERROR");
    ASSERT_EQ(company.size(), 1);
    EXPECT_EQ(company.first().level, LogLevel::error);
    // Password and token are masked one by one, and the separator between them stays.
    EXPECT_TRUE(company.first().message.contains(QStringLiteral("rechazado: *** / ***")))
        << company.first().message.toStdString();
    // Searches the log for each value, including the connection password, which the triggers do
    // not quote.
    for (const QString &secret : {erpPassword, *empresa.password, *empresa.token, m_db.config().password})
        EXPECT_FALSE(logMentions(secret)) << secret.toStdString();
}

} // namespace
