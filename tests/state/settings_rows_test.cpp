/*
 * Puts the settings rows of a signed-in branch through save, delete, bulk save and refresh, on the
 * SQLite store and on the Firebird one, and compares results, remaining rows and user messages
 * with exact expectations. Rows are planted and counted through the DAO and acted on through the
 * context's settings object, and both work on the same SQLite store. The mode flag in the
 * preferences picks the store, so the Firebird test writes its connection settings and the flag
 * before anything asks for the context.
 */
#include "state_fixture.h"

#include "core/cipher/open_encrypter.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/app_stores.h"
#include "state/configuracion_service.h"
#include "state/settings_rows.h"
#include "state/ui_state.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "support/firebird_test_db.h"

#include <QCoro/QCoroSignal>
#include <QTcpServer>

namespace corvane::test {
namespace {

// The id stays unset, which marks a row not stored yet. The defaults, company 3 and branch 5, must
// match the ids set in SetUp, or refresh() would not list the row.
Configuracion row(const QString &nombre, const QString &valor, qint64 empresa = 3, qint64 sucursal = 5) {
    Configuracion c;
    c.empresaApiId = empresa;
    c.sucursalApiId = sucursal;
    c.nombre = nombre;
    c.valor = valor;
    return c;
}

// Reduces rows to "nombre=valor" in list order, so a comparison checks order and values but
// ignores ids, company and branch.
QStringList names(const QList<Configuracion> &rows) {
    QStringList out;
    for (const Configuracion &r : rows)
        out.append(r.nombre + QLatin1Char('=') + r.valor);
    return out;
}

class SettingsRowsTest : public StateTest {
protected:
    // The ids go into the preferences before the context exists, because the base SetUp does not
    // build it and the first context() call does.
    void SetUp() override {
        StateTest::SetUp();
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
    }
    SettingsRows &rows() { return context().settings(); }
    ConfiguracionesDao &dao() { return context().stores().sqlite().configuracionesDao(); }
};

// Every settings action on the local store: its result and exactly what the user is told.
TEST_F(SettingsRowsTest, LocalStoreActionsAndTheirDangerTexts) {
    const Configuracion stored = *await(dao().save(row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("N"))));
    // A copy with an id that no row has. Saving it must fail instead of adding a row, and the
    // failing cases below depend on that.
    Configuracion gone = stored;
    gone.id = 999;

    struct Case {
        const char *name;
        std::function<bool()> action;
        QList<UserMessage> messages;
    };
    // The cases share one database and depend on their order: "delete a stored row" removes the
    // row that the next case then fails to delete. An action returns true when the outcome is the
    // expected one, so the failing cases negate their result.
    const QList<Case> cases = {
        {"save a new row",
         [&] { return await(rows().save(row(QStringLiteral("EMAIL"), QStringLiteral("a@b.c")))).has_value(); },
         {}},
        {"save a row whose id is no longer stored",
         [&] { return !await(rows().save(gone)).has_value(); },
         {danger(ConfiguracionService::kNotSaved)}},
        {"delete a stored row", [&] { return await(rows().remove(stored)); }, {}},
        {"delete a row that is no longer stored",
         [&] { return !await(rows().remove(stored)); },
         {danger(ConfiguracionService::kNotDeleted)}},
        {"save many with a missing id",
         [&] {
             return !await(rows().saveMany({row(QStringLiteral("A"), QStringLiteral("1")), gone}));
         },
         {danger(ConfiguracionService::kNotAllSaved)}},
        {"save and refresh a row that cannot be saved",
         [&] {
             // The outcome shows only in the messages here: first the service's own text, then a
             // second one that ends with the row's name, SYNC_VENTAS.
             await(rows().saveConfigAndRefresh(gone));
             return true;
         },
         {danger(ConfiguracionService::kNotSaved), danger(SettingsRows::kSaveAndRefreshFailed + gone.nombre)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The sink exists by now, since the dao() call at the top built the context. Clearing it
        // per case keeps the earlier case's texts out of the comparison.
        m_sink->messages.clear();
        EXPECT_TRUE(c.action());
        EXPECT_EQ(messages(), c.messages);
    }
}

TEST_F(SettingsRowsTest, SaveManyUpdatesRowsOfTheSameNameAndRefreshFollowsTheMode) {
    await(dao().save(row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("N"))));
    await(dao().save(row(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("N"))));
    await(dao().save(row(QStringLiteral("OTRA_SUCURSAL"), QStringLiteral("S"), 3, 9)));

    // These rows carry no id, so the two SYNC rows can only be matched to the stored ones by name
    // within their branch.
    EXPECT_TRUE(await(rows().saveMany({row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S")),
                                       row(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("S")),
                                       row(QStringLiteral("EMAIL"), QStringLiteral("x@y.z"))})));
    EXPECT_EQ(await(dao().getList()).size(), 4u); // two updated, one added
    // OTRA_SUCURSAL is stored for branch 9 and must be missing here, as refresh() lists the
    // signed-in branch, 5.
    EXPECT_EQ(names(await(rows().refresh())),
              (QStringList{QStringLiteral("SYNC_VENTAS=S"), QStringLiteral("SYNC_ARTICULOS=S"),
                           QStringLiteral("EMAIL=x@y.z")}));
    EXPECT_TRUE(rows().configuraciones().hasValue());
    EXPECT_EQ(names(await(rows().rowsOfBranch(9))), QStringList{QStringLiteral("OTRA_SUCURSAL=S")});

    // A successful save and refresh shows the new value to every watcher.
    await(rows().saveConfigAndRefresh(row(QStringLiteral("SYNC_TIENDA"), QStringLiteral("S"), 0, 0)));
    // The row was passed with company 0 and branch 0, and is still expected last in the list of
    // the signed-in branch.
    EXPECT_EQ(names(*rows().configuraciones().value()).last(), QStringLiteral("SYNC_TIENDA=S"));
    EXPECT_EQ(messages(), QList<UserMessage>{});
}

TEST_F(SettingsRowsTest, UnreachableFirebirdGivesNoRowsAndSaysSo) {
    // A port nobody listens on: the attach fails at once.
    QTcpServer probe;
    // Without a port argument the system picks a free one. Closing the probe leaves a number that
    // was just proved usable and has no listener.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    Configuration::setHostFDB(QStringLiteral("127.0.0.1"));
    Configuration::setPortFDB(QString::number(port));
    Configuration::setPathFDB(QStringLiteral("/tmp/no-existe.fdb"));
    Configuration::setUsernameFDB(QStringLiteral("SYSDBA"));
    // This row lives in SQLite only. It gives one row before the switch and none after it, which
    // shows that the second load really asked the other store.
    await(dao().save(row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S"))));
    context().stores().rebuildFirebirdService();

    EXPECT_EQ(await(rows().refresh()).size(), 1); // SQLite mode
    // Drops earlier console lines, so the text looked for at the end must come from the reload.
    printed.clear();
    context().ui().setUseSyncService(true); // reloads by itself
    // The switch hands back no task to await, so the wait follows the holder's changed signal
    // until loading ends. It counts on the reload having begun inside setUseSyncService();
    // otherwise the loop would end at once with the old row still listed.
    QCoro::waitFor([](AsyncValueBase *v) -> QCoro::Task<bool> {
        while (v->isLoading())
            co_await qCoro(v, &AsyncValueBase::changed);
        co_return true;
    }(&rows().configuraciones()));
    // A failed connection is not an error state of the holder: it ends with a value, the empty
    // list, and the failure is told on the console.
    EXPECT_TRUE(rows().configuraciones().hasValue());
    EXPECT_EQ(rows().configuraciones().value()->size(), 0);
    EXPECT_TRUE(printed.contains(SettingsRows::kFirebirdConnectFailed)) << printed.join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace corvane::test

namespace corvane::test {
namespace {

// The same actions on the Firebird store shared with the external service: same texts.
TEST_F(SettingsRowsTest, FirebirdStoreActionsAndTheirDangerTexts) {
    QString why;
    const std::optional<FirebirdTestConfig> config = firebirdTestConfig(&why);
    if (!config)
        GTEST_SKIP() << why.toStdString();
    FirebirdTestDb db;
    ASSERT_TRUE(db.isReady()) << db.error().toStdString();
    // Starts from an empty migrated schema, so rows of earlier runs cannot change the lists
    // expected below.
    ASSERT_TRUE(db.reset(FirebirdTestDb::Schema::migrated)) << db.error().toStdString();
    Configuration::setHostFDB(config->host);
    Configuration::setPortFDB(QString::number(config->port));
    Configuration::setPathFDB(config->database);
    Configuration::setUsernameFDB(config->user);
    Configuration::setPasswordFDB(OpenEncrypter().encripter(config->password));
    // Set straight in the preferences, as no context exists yet; the first rows() call below
    // builds it in Firebird mode.
    Configuration::setUseSyncService(true);

    const std::optional<Configuracion> saved =
        await(rows().save(row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("N"))));
    ASSERT_TRUE(saved.has_value()) << messages().size();
    EXPECT_TRUE(await(rows().saveMany({row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S")),
                                       row(QStringLiteral("EMAIL"), QStringLiteral("x@y.z"))})));
    EXPECT_EQ(names(await(rows().refresh())),
              (QStringList{QStringLiteral("SYNC_VENTAS=S"), QStringLiteral("EMAIL=x@y.z")}));
    EXPECT_EQ(messages(), QList<UserMessage>{});

    // A copy of the list, so the same row can be removed twice whatever happens to the holder in
    // between. The second removal finds nothing and leaves the single message.
    const QList<Configuracion> stored = *rows().configuraciones().value();
    EXPECT_TRUE(await(rows().remove(stored.first())));
    EXPECT_FALSE(await(rows().remove(stored.first())));
    EXPECT_EQ(messages(), QList<UserMessage>{danger(ConfiguracionService::kNotDeleted)});
}

} // namespace
} // namespace corvane::test
