/*
 * Checks the service that ties the signed-in session to the Firebird store: it takes company,
 * branch, user and connection data from the preferences, and turns store results into values with
 * Spanish error texts. The fixture writes those preferences and resets the database to the base
 * schema, so a test has to call connect, which also migrates, before it uses the migrated tables.
 * Results are then compared with the tables through m_db and with the log, which must not contain
 * passwords or tokens. Tests that change the session build a new service afterwards.
 */
#include "firebird_test_support.h"

#include "core/cipher/open_encrypter.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "store/firebird/firebird_service.h"
#include "support/scoped_preferences.h"

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

const QByteArray kPhrase = "frase-de-prueba-para-el-cifrado-de-46-letras!!";

// Leaves the id unset; the saveData cases set it themselves, because there it decides between
// insert and update.
Configuracion row(const QString &nombre, const QString &valor, qint64 empresa = 7, qint64 sucursal = 3) {
    Configuracion c;
    c.nombre = nombre;
    c.valor = valor;
    c.empresaApiId = empresa;
    c.sucursalApiId = sucursal;
    return c;
}

// A signed-in session (company 7, branch 3, user "ana") and the Firebird preferences of the
// test server, the password stored enciphered as the settings screen stores it.
class FirebirdServiceTest : public FirebirdServerTest {
protected:
    void SetUp() override {
        // The phrase has to be in the environment before the password is enciphered further down.
        qputenv("CORVANE_SECRET_PHRASE", kPhrase);
        FirebirdServerTest::SetUp();
        // Created before the first setter runs, so every preference written below falls within its
        // lifetime, which ends in TearDown.
        m_prefs = std::make_unique<ScopedPreferences>();
        const FirebirdTestConfig &c = m_db.config();
        Preferences::setEmpresaId(7);
        Preferences::setSucursalId(3);
        Preferences::setUsername(QStringLiteral("ana"));
        Preferences::setToken(QStringLiteral("token-guardado-de-ana"));
        Preferences::setFechaExpiracionToken(QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6)));
        Configuration::setHostFDB(c.host);
        Configuration::setPortFDB(QString::number(c.port));
        Configuration::setPathFDB(c.database);
        Configuration::setUsernameFDB(c.user);
        Configuration::setPasswordFDB(OpenEncrypter().encripter(c.password));
        // The base schema rather than the migrated one, so the migration is left to the service's
        // own connect.
        ASSERT_TRUE(m_db.reset(FirebirdTestDb::Schema::base)) << m_db.error().toStdString();
    }
    // Takes things down in reverse: the base class while the preferences still exist, then the
    // preferences, then the phrase.
    void TearDown() override {
        FirebirdServerTest::TearDown();
        m_prefs.reset();
        qunsetenv("CORVANE_SECRET_PHRASE");
    }
    std::unique_ptr<ScopedPreferences> m_prefs;
};

TEST_F(FirebirdServiceTest, ConnectDeciphersThePasswordAndMigrates) {
    FirebirdService svc(store());
    EXPECT_EQ(svc.empresaId(), 7);
    EXPECT_EQ(svc.username(), QStringLiteral("ana"));
    // The preference holds only the enciphered password, so a successful attach shows that the
    // service deciphered it first.
    ASSERT_TRUE(run(svc.connect()));
    EXPECT_TRUE(m_db.tableExists(QStringLiteral("CATEGORIAS")));
    // Exactly one success entry: the migration ran, and ran once, during this connect.
    EXPECT_EQ(countWithKey("FIREBIRD_MIGRATION_ETIQUETAS_TABLE_SUCCESS"), 1);
    EXPECT_FALSE(logMentions(m_db.config().password));
}

// The port preference, and a password stored before it was enciphered.
TEST_F(FirebirdServiceTest, ConnectionPreferencesAreReadLikeTheSettingsScreenWritesThem) {
    const FirebirdTestConfig &c = m_db.config();
    struct Case {
        const char *name;
        QString port;
        QString storedPassword;
        bool connects;
    };
    // Each case changes just the port and the stored password; host, path and user stay as SetUp
    // left them. A password that is stored in clear is used as it stands, so the fourth case
    // connects as well.
    const Case cases[] = {
        {"port as text", QStringLiteral("3050"), OpenEncrypter().encripter(c.password), true},
        {"port that is no number: the library default", QStringLiteral("abc"), OpenEncrypter().encripter(c.password),
         true},
        {"empty port", QString(), OpenEncrypter().encripter(c.password), true},
        {"password stored in clear", QString::number(c.port), c.password, true},
        {"wrong password", QString::number(c.port), OpenEncrypter().encripter(QStringLiteral("otra-clave")), false},
    };
    // Three cases rest on this: one writes 3050 as text, and "abc" and the empty port both end up
    // at the library's default. With a server elsewhere they would fail for a reason that has
    // nothing to do with the preferences.
    ASSERT_EQ(c.port, 3050) << "the default-port case needs the server on 3050";
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Cleared for each case, so the error count below belongs to this case alone.
        AppLogger::instance().clearHistory();
        Configuration::setPortFDB(tc.port);
        Configuration::setPasswordFDB(tc.storedPassword);
        // A new store each time, so an attachment left by an earlier case cannot make this connect
        // look successful.
        FirebirdService svc(newStore());
        EXPECT_EQ(run(svc.connect()), tc.connects);
        EXPECT_EQ(countWithKey("FIREBIRD_CONNECTION_ERROR"), tc.connects ? 0 : 1);
        EXPECT_FALSE(logMentions(c.password));
        // The rejected password must stay out of the log just like the right one.
        EXPECT_FALSE(logMentions(QStringLiteral("otra-clave")));
    }
}

TEST_F(FirebirdServiceTest, EmptyPathGivesTheWarningAndNoAttach) {
    Configuration::setPathFDB(QString());
    FirebirdService svc(store());
    EXPECT_FALSE(run(svc.connect()));
    const QList<LogEntry> e = entriesWithKey("FIREBIRD_CONNECTION_ERROR");
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e.first().message, QStringLiteral("La ruta de la base de datos no puede estar vacía."));
    // The warning alone would not prove that the path is checked first; no attachment on the
    // server does.
    EXPECT_EQ(m_db.ownAttachmentCount(), 0);
}

TEST_F(FirebirdServiceTest, SettingsRowsThroughTheService) {
    FirebirdService svc(store());
    ASSERT_TRUE(run(svc.connect()));

    // A new row comes back with the id the database gave it.
    Configuracion fresh = row("SYNC_VENTAS", "S");
    // An id of 0 means a new row, so this save takes the insert path.
    fresh.id = 0;
    const FirebirdServiceResult<Configuracion> saved = run(svc.saveData(fresh));
    ASSERT_TRUE(saved.ok()) << saved.error->toStdString();
    ASSERT_TRUE(saved.value);
    // value_or(0) lets a missing id fail the comparison instead of being dereferenced.
    EXPECT_GT(saved.value->id.value_or(0), 0);
    EXPECT_EQ(saved.value->valor, QStringLiteral("S"));

    // With an id the row is updated by name: a name that is not stored saves nothing.
    Configuracion updated = *saved.value;
    updated.valor = QStringLiteral("N");
    EXPECT_EQ(run(svc.saveData(updated)).value->valor, QStringLiteral("N"));
    Configuracion ghost = row("NO_GUARDADA", "x");
    // A nonzero id selects the update path. No row has this name, so the save reports an error and
    // returns no value, and it does not fall back to an insert.
    ghost.id = 99;
    const FirebirdServiceResult<Configuracion> notSaved = run(svc.saveData(ghost));
    EXPECT_EQ(notSaved.error, QStringLiteral("No se pudo guardar la configuración"));
    EXPECT_FALSE(notSaved.value);

    // A mass save of three rows of which one fails keeps the other two.
    const FirebirdServiceResult<bool> mass =
        run(svc.masiveSaveData({row("A", "1"), row("B", QString(5000, QLatin1Char('X'))), row("C", "3")}));
    // The 5000-character value of B does not fit its column. The result then carries both parts,
    // an error text and the value false, while A and C stay stored.
    EXPECT_EQ(mass.error, QStringLiteral("No se pudieron guardar todas las configuraciones"));
    EXPECT_EQ(mass.value, false);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM CONFIGURACIONES WHERE NOMBRE IN ('A', 'C')"), 2);
    // A already exists and D does not, so one call covers an update and an insert.
    const FirebirdServiceResult<bool> allStored = run(svc.masiveSaveData({row("A", "10"), row("D", "4")}));
    EXPECT_TRUE(allStored.ok());
    EXPECT_EQ(allStored.value, true);

    const FirebirdServiceResult<bool> deleted = run(svc.deleteData(row("A", "")));
    EXPECT_TRUE(deleted.ok());
    // The first call removed the row, so the same delete now matches nothing, and that is reported
    // as an error.
    const FirebirdServiceResult<bool> missing = run(svc.deleteData(row("A", "")));
    EXPECT_EQ(missing.error, QStringLiteral("No se pudo eliminar la configuración"));
    EXPECT_EQ(missing.value, false);

    // The copy from SQLite keeps each row's own company and branch and overwrites by name.
    EXPECT_EQ(run(svc.migrarteConfigsFromSQLite({row("C", "30"), row("E", "5", 8, 9)})), std::optional<bool>(true));
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM CONFIGURACIONES WHERE NOMBRE = 'C' AND VALOR = '30'"), 1);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM CONFIGURACIONES WHERE NOMBRE = 'E' AND EMPRESA_API_ID = 8"), 1);
    // The copy has three outcomes: true when all rows were stored, false when a row could not be
    // written, as with this oversized value, and nullopt when a look-up failed, as in the last
    // call below.
    EXPECT_EQ(run(svc.migrarteConfigsFromSQLite({row("F", QString(5000, QLatin1Char('Y')))})),
              std::optional<bool>(false));
    // A failed look-up is an error: its text for the pair, none for the copy.
    const FirebirdServiceResult<bool> broken = run(svc.masiveSaveData({row(QString(150, QLatin1Char('N')), "x")}));
    ASSERT_TRUE(broken.error);
    EXPECT_TRUE(broken.error->contains(QStringLiteral("string right truncation")));
    EXPECT_EQ(broken.value, false);
    EXPECT_EQ(run(svc.migrarteConfigsFromSQLite({row(QString(150, QLatin1Char('N')), "x")})), std::nullopt);

    // The service reads its own company and branch only.
    const QList<Configuracion> mine = run(svc.getConfiguraciones());
    for (const Configuracion &c : mine)
        EXPECT_EQ(c.empresaApiId, 7);
    // A was deleted, and B, F and the ghost row were not stored, which leaves these three for
    // company 7 and branch 3.
    EXPECT_EQ(mine.size(), 3); // SYNC_VENTAS, C and D; E belongs to company 8
}

TEST_F(FirebirdServiceTest, CompanyRowIsCreatedOnceThenRefreshed) {
    FirebirdService first(store());
    ASSERT_TRUE(run(first.connect()));
    EXPECT_EQ(run(first.saveInitEmpresa()), std::optional<bool>(true));
    const QList<QVariantMap> created = m_db.rows("SELECT * FROM EMPRESAS");
    ASSERT_EQ(created.size(), 1);
    const QVariantMap &r = created.first();
    EXPECT_EQ(r.value("ERP").toString(), QStringLiteral("VELNOR"));
    EXPECT_EQ(r.value("NOMBRE").toString(), QStringLiteral("ana"));
    EXPECT_EQ(r.value("USUARIO").toString(), QStringLiteral("ana"));
    // SUCURSAL holds the text "0" and is not the session's branch; that one is in SUCURSAL_API_ID.
    EXPECT_EQ(r.value("SUCURSAL").toString(), QStringLiteral("0"));
    EXPECT_EQ(r.value("EMPRESA_API_ID").toLongLong(), 7);
    EXPECT_EQ(r.value("SUCURSAL_API_ID").toLongLong(), 3);
    // The service reads the stored (enciphered) password, never the clear one.
    EXPECT_EQ(r.value("PASSWORD").toString(), Configuration::passwordFDB());
    EXPECT_NE(r.value("PASSWORD").toString(), m_db.config().password);
    EXPECT_EQ(r.value("TOKEN").toString(), QStringLiteral("token-guardado-de-ana"));
    EXPECT_EQ(r.value("FECHA_EXPIRA").toDateTime(), QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6)));
    // The sync time is taken while the service runs, so it is compared with a margin of a minute
    // instead of an exact value.
    EXPECT_LE(qAbs(r.value("FECHA_ULTIMA_SINCRO").toDateTime().secsTo(QDateTime::currentDateTime())), 60);

    // A new sign-in: the same user's row gets the new token and expiry.
    Preferences::setToken(QStringLiteral("token-nuevo-de-ana"));
    Preferences::setFechaExpiracionToken(QDateTime(QDate(2032, 1, 1), QTime(0, 0)));
    // Built after the preferences changed. It needs no connect of its own because it shares the
    // store that the first service connected.
    FirebirdService second(store());
    EXPECT_EQ(run(second.saveInitEmpresa()), std::optional<bool>(true));
    const QList<QVariantMap> refreshed = m_db.rows("SELECT * FROM EMPRESAS");
    // Still one row: user, company and branch matched, so the row was refreshed and not added
    // again.
    ASSERT_EQ(refreshed.size(), 1);
    EXPECT_EQ(refreshed.first().value("TOKEN").toString(), QStringLiteral("token-nuevo-de-ana"));
    EXPECT_EQ(refreshed.first().value("FECHA_EXPIRA").toDateTime(), QDateTime(QDate(2032, 1, 1), QTime(0, 0)));

    // Another user of the same company and branch gets a row of its own.
    Preferences::setUsername(QStringLiteral("beto"));
    FirebirdService third(store());
    EXPECT_EQ(run(third.saveInitEmpresa()), std::optional<bool>(true));
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM EMPRESAS"), 2);
    for (const char *secret : {"token-guardado-de-ana", "token-nuevo-de-ana"})
        EXPECT_FALSE(logMentions(QString::fromLatin1(secret)));
    EXPECT_FALSE(logMentions(Configuration::passwordFDB()));
}

TEST_F(FirebirdServiceTest, ArticleReadsForTheSignedInCompany) {
    FirebirdService svc(store());
    ASSERT_TRUE(run(svc.connect()));
    Articulo a;
    a.clave = QStringLiteral("A1");
    a.nombre = QStringLiteral("Martillo");
    ExistenciaPublicacion e;
    e.claveAlmacenOrigen = QStringLiteral("W1");
    e.existencia = 4.0;
    PrecioPublicacion p;
    p.claveListaPrecio = QStringLiteral("L1");
    p.precio = 12.5;
    a.existenciaPublicaciones = std::vector<ExistenciaPublicacion>{e};
    a.preciosPublicacion = std::vector<PrecioPublicacion>{p};
    Articulo other = a;
    // Copied once stock and prices are set. Its name also contains "Marti", so nothing but the
    // branch can keep it out of the search below.
    other.clave = QStringLiteral("B1");
    other.nombre = QStringLiteral("Martillo de otra sucursal");
    // Written straight through the store, which takes company and branch as arguments; the service
    // is tied to the session's own.
    ASSERT_EQ(run(store().syncArticulos({a}, 7, 3)), 1);
    ASSERT_EQ(run(store().syncArticulos({other}, 7, 4)), 1);

    // The arguments are the search text, the page size and the page number.
    const std::vector<Articulo> page = run(svc.getArticulos(QStringLiteral("Marti"), 10, 1));
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page.front().clave, QStringLiteral("A1"));

    const std::optional<Articulo> full = run(svc.getArticuloByClave(QStringLiteral("A1")));
    ASSERT_TRUE(full);
    // Stock and prices are optional lists, so each has to be present before its first entry is
    // read.
    ASSERT_TRUE(full->existenciaPublicaciones);
    ASSERT_EQ(full->existenciaPublicaciones->size(), 1u);
    EXPECT_EQ(full->existenciaPublicaciones->front().existencia, 4.0);
    ASSERT_TRUE(full->preciosPublicacion);
    EXPECT_EQ(full->preciosPublicacion->front().precio, 12.5);
    // A key that exists only in branch 4, a null key and no key at all give the same answer: no
    // article.
    EXPECT_FALSE(run(svc.getArticuloByClave(QStringLiteral("B1"))));
    EXPECT_FALSE(run(svc.getArticuloByClave(QString())));
    EXPECT_FALSE(run(svc.getArticuloByClave(std::nullopt)));
}

} // namespace
