#include "art_sync_fixture.h"

#include "core/helpers/failure.h"
#include "core/log/logging_setup.h"
#include "sync/articles/art_sync_core.h"
#include "sync/background/articulos_sync_service.h"
#include "sync/job/cancelled_sync_exception.h"

namespace corvane::test {
namespace {

const QString kMobileArticles = QStringLiteral("INICIANDO SINCRONIZACIÓN MOVIL DE ARTICULOS...");

class ArtSyncBackgroundTest : public ArtSyncTest {
protected:
    void SetUp() override {
        ArtSyncTest::SetUp();
        if (IsSkipped())
            return;
        platformJoinsArticleParts();
        service = std::make_unique<ArticulosSyncService>(scheduler, session);
        service->setNotificationSinkForTests([this](const Toast &t) { toasts.append(t); });
        initLogging(); // the task's own call then keeps this logger
        AppLogger::instance().setConsoleEnabled(false);
        service->setDatabaseFactoryForTests([this] { return openDatabase(); });
    }
    void TearDown() override {
        if (service)
            await(service->shutdown());
        service.reset();
        QObject::disconnect(&AppLogger::instance(), nullptr, &m_logContext, nullptr);
        shutdownLogging();
        ArtSyncTest::TearDown();
    }
    // Another connection to this test's SQLite file.
    std::shared_ptr<CorvaneErpBd> openDatabase() const {
        SqliteOptions options;
        options.directory = m_dir.path() + QStringLiteral("/CorvaneErp/CorvaneErp");
        return std::make_shared<CorvaneErpBd>(options);
    }
    bool run(const QString &task, std::optional<Json> input = std::nullopt) {
        service->artSyncCallbackDispatcher();
        BackgroundTaskHandler handler = scheduler.handler();
        return await(handler(task, std::move(input)));
    }
    // One background article pass of `core`, to its end.
    void runCore(ArtSyncCore &core) {
        await(core.performSync(true, std::make_shared<CancellationToken>(QStringLiteral("Tarea de prueba"))));
    }
    QStringList toastTexts() const {
        QStringList out;
        for (const Toast &t : toasts)
            out << QString::number(t.id) + QStringLiteral("|") + t.title + QStringLiteral("|") + t.body;
        return out;
    }
    QList<Toast> toasts;
    BackgroundTasks scheduler;
    std::unique_ptr<ArticulosSyncService> service;
};

// The article task: the gate passes, the background pass runs on the task's own connection with
// its own titles and keys, and the two notifications frame it.
TEST_P(ArtSyncBackgroundTest, ArticleTaskRunsTheBackgroundPass) {
    EXPECT_TRUE(run(QStringLiteral("sync_articles_task"), Json{{"partial", false}}));
    EXPECT_EQ(
        toastTexts(),
        (QStringList{QStringLiteral("1001|Sync de artículos Iniciada|Se encontraron los recursos suficientes para "
                                    "iniciar la sincronización de artículos"),
                     QStringLiteral("1002|Sincronización finalizada|Sync de artículos finalizada")}));
    const QStringList mobile = messagesUnder(QStringLiteral("MOBILE_SYNC_ARTICULOS"));
    EXPECT_TRUE(
        mobile.contains(QStringLiteral("[TareaSegundoPlano]: ejecutando tarea sync_articles_task (partial=false)")));
    EXPECT_TRUE(mobile.contains(QStringLiteral("INICIANDO SINCRONIZACIÓN MOVIL DE CATEGORÍAS...")));
    EXPECT_TRUE(mobile.contains(QStringLiteral("SINCRONIZACIÓN MOVIL DE PAQUETES FINALIZADA, 1 PAQUETES GUARDADOS")));
    EXPECT_TRUE(mobile.contains(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN 0S")));
    EXPECT_FALSE(messagesUnder(QStringLiteral("DESKTOP_SYNC_ARTICLE"))
                     .contains(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN 0S")));
    spin(20); // the summary follows on its own
    EXPECT_TRUE(
        mobile.contains(QStringLiteral("RESUMEN DE SINCRONIZACIÓN:")) ||
        messagesUnder(QStringLiteral("MOBILE_SYNC_ARTICULOS")).contains(QStringLiteral("RESUMEN DE SINCRONIZACIÓN:")));
    EXPECT_FALSE(allMessages().contains(QStringLiteral("- Total de artículos eliminados de VELNOR: 0")));
    for (const LogEntry &e : AppLogger::instance().history()) {
        if (e.message.startsWith(QLatin1String("INICIANDO SINCRONIZACIÓN MOVIL"))) {
            EXPECT_EQ(e.key, QStringLiteral("MOBILE_SYNC_ARTICULOS"));
        }
    }
    EXPECT_TRUE(localArticulo(ErpFixture::kPlain).has_value());
    EXPECT_TRUE(setting(QStringLiteral("PUNTERO_ARTICULO_SYNC")).isEmpty()); // no progress row
    EXPECT_EQ(service->articles().sqliteDB(), nullptr);                      // the connection is gone
    EXPECT_NE(service->articles().cachedErpService(), nullptr);

    // A platform twin without a local row: the local row takes the article as its page gave it.
    await(
        m_sqlite->customStatement(QStringLiteral("DELETE FROM articulos_table WHERE clave = ?"), {ErpFixture::kPlain}));
    ASSERT_FALSE(localArticulo(ErpFixture::kPlain).has_value());
    AppLogger::instance().clearHistory();
    platform.clearRequests();
    EXPECT_TRUE(run(QStringLiteral("sync_articles_task")));
    EXPECT_TRUE(localArticulo(ErpFixture::kPlain).has_value());
    EXPECT_TRUE(platformRequests("POST", "/Articulos").isEmpty()); // found as a twin, not created
}

// The gates: exact row names, the value of the first "SYNC_ARTICULOS" row, a "LISTA_PRECIO_ERP"
// row of any value; a closed gate is a success without notification or pass.
TEST_P(ArtSyncBackgroundTest, ArticleGate) {
    removeSetting(QStringLiteral("LISTA_PRECIO_ERP"));
    setSetting(QStringLiteral("lista_precio_erp"), ErpFixture::kListGeneral);
    EXPECT_TRUE(run(QStringLiteral("sync_articles_task")));
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(erp.graphCalls().isEmpty());

    setSetting(QStringLiteral("LISTA_PRECIO_ERP"), ErpFixture::kListGeneral);
    setSetting(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("N"));
    EXPECT_TRUE(run(QStringLiteral("sync_articles_task")));
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(erp.graphCalls().isEmpty());
}

// Bad input and unknown tasks.
TEST_P(ArtSyncBackgroundTest, BadInputAndUnknownTasks) {
    EXPECT_FALSE(run(QStringLiteral("otra_tarea")));
    EXPECT_TRUE(toasts.isEmpty());

    EXPECT_FALSE(run(QStringLiteral("sync_articles_task"), Json{{"partial", "si"}}));
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts[1].id, 1003);
    EXPECT_EQ(toasts[1].title, QStringLiteral("Error en Sync de artículos"));
    EXPECT_TRUE(
        toasts[1].body.startsWith(QStringLiteral("Error en sync de artículos: Exception: El valor de \"partial\"")));
    EXPECT_EQ(countLogged(QStringLiteral("Error en sync [TareaSegundoPlano]: ")), 1);
    EXPECT_TRUE(messagesUnder(QStringLiteral("MOBILE_SYNC_ARTICULOS/MOBILE_SYNC_VENTAS")).size() == 1);
    EXPECT_EQ(service->articles().sqliteDB(), nullptr);
}

// The sales task runs the sales pass it is given on the task's connection; a failure of that
// pass gives the sales error notification and false.
TEST_P(ArtSyncBackgroundTest, SalesTask) {
    setSetting(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S"));
    setSetting(QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("cr-1"));
    CorvaneErpBd *given = nullptr;
    std::optional<bool> forced;
    bool fail = true;
    service->setVentasRunner(
        VentasTaskRunner{[&](std::shared_ptr<CorvaneErpBd> db) {
                             if (db)
                                 given = db.get();
                         },
                         [&](bool forceSync, std::shared_ptr<CancellationToken> token) -> QCoro::Task<> {
                             forced = forceSync;
                             EXPECT_FALSE(token->isCancelled());
                             if (fail)
                                 throw Failure(QStringLiteral("falla de ventas"));
                             co_return;
                         }});
    EXPECT_FALSE(run(QStringLiteral("ventas_sync_task")));
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts[1].id, 1003);
    EXPECT_EQ(toasts[1].title, QStringLiteral("Error en Sync de ventas"));
    EXPECT_EQ(toasts[1].body, QStringLiteral("Error en sync de ventas: Exception: falla de ventas"));
    EXPECT_EQ(forced, std::optional<bool>(false));

    toasts.clear();
    fail = false;
    EXPECT_TRUE(run(QStringLiteral("ventas_sync_task"), Json{{"forceSync", true}}));
    EXPECT_NE(given, nullptr);
    EXPECT_EQ(forced, std::optional<bool>(true));
    EXPECT_EQ(toastTexts(),
              (QStringList{QStringLiteral("1001|Sync de ventas Iniciada|Se encontraron los recursos suficientes para "
                                          "iniciar la sincronización de ventas"),
                           QStringLiteral("1002|Sincronización finalizada|Sync de ventas finalizada")}));
}

// The database of a running background pass may be replaced or dropped by its owner: the pass
// goes on with the one it began with and lets it go at its end.
TEST_P(ArtSyncBackgroundTest, AStoreReplacedOrDroppedDuringAPassStaysAliveToItsEnd) {
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replaced" : "dropped");
        std::shared_ptr<CorvaneErpBd> own = openDatabase();
        const std::weak_ptr<CorvaneErpBd> old = own;
        const std::shared_ptr<CorvaneErpBd> next = replace ? openDatabase() : nullptr;
        ArtSyncCore core(session, own);
        onLogged(kMobileArticles, [&] {
            core.setSqliteDB(next);
            own.reset(); // the test lets go of it too
        });
        AppLogger::instance().clearHistory();
        runCore(core);
        QObject::disconnect(&AppLogger::instance(), nullptr, &m_logContext, nullptr);
        EXPECT_TRUE(old.expired()) << "the pass still holds the database";
        EXPECT_TRUE(messagesUnder(QStringLiteral("MOBILE_SYNC_ARTICULOS"))
                        .contains(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN 0S")));
        EXPECT_TRUE(localArticulo(ErpFixture::kPlain).has_value());
        EXPECT_EQ(core.sqliteDB(), next);
        if (next) {
            // The platform client made over the old database is not reused over the new one.
            const std::shared_ptr<CorvaneApiService> before = core.cachedPlatformService();
            ASSERT_NE(before, nullptr);
            runCore(core);
            EXPECT_NE(core.cachedPlatformService(), before);
        }
        await(core.shutdown());
        if (next)
            await(next->close());
    }
}

// Signing in to another account: the session change drops the clients at once, and the next
// background pass's requests carry the second account's token, never the first one's.
TEST_P(ArtSyncBackgroundTest, ASessionChangeMakesTheNextPassUseTheNewAccount) {
    ArtSyncCore core(session, m_sqlite);
    auto tokenUsers = [this] {
        QStringList users;
        for (const RecordedRequest &r : platform.requests())
            if (r.path != QLatin1String("/Login/Login"))
                users << platformTokenUser(r);
        users.removeDuplicates();
        return users;
    };
    runCore(core);
    EXPECT_EQ(tokenUsers(), QStringList{kPlatformUser});
    ASSERT_NE(core.cachedPlatformService(), nullptr);
    ASSERT_NE(core.cachedErpService(), nullptr);

    const QString other = QStringLiteral("caja2@corvane.example.com");
    platform.addUser({other, QStringLiteral("Otra-Clave-9"), 8, kEmpresa, kSucursal, QStringLiteral("ADMIN"), other});
    // What a sign-out and the sign-in of the second account leave in the preferences.
    Preferences::setToken(QString());
    Preferences::setUsername(other);
    Preferences::setPassword(OpenEncrypter().encripter(QStringLiteral("Otra-Clave-9")));
    Preferences::setUserId(8);
    session.changed();
    EXPECT_EQ(core.cachedPlatformService(), nullptr);
    EXPECT_EQ(core.cachedErpService(), nullptr);
    platform.clearRequests();

    runCore(core);
    EXPECT_EQ(tokenUsers(), QStringList{other});
    for (const RecordedRequest &r : platform.requestsTo("POST", QStringLiteral("/Login/Login")))
        EXPECT_FALSE(r.body.contains(kPlatformUser.toUtf8())) << "logged in again as the first account";
    await(core.shutdown());
}

// Shutdown of the entry point cancels the running pass and waits for the task run, whose
// result is then false; later task runs are refused. An entry point destroyed during a task run
// (without shutdown) leaves a run that ends cancelled on its own.
TEST_P(ArtSyncBackgroundTest, ShutdownAndDestructionDuringATask) {
    std::optional<QCoro::Task<>> stopping;
    onLogged(kMobileArticles, [&] { stopping.emplace(service->shutdown()); });
    EXPECT_FALSE(run(QStringLiteral("sync_articles_task")));
    QObject::disconnect(&AppLogger::instance(), nullptr, &m_logContext, nullptr);
    ASSERT_TRUE(stopping.has_value());
    await(std::move(*stopping));
    EXPECT_TRUE(logged(QStringLiteral("Sync cancelada limpiamente")));
    EXPECT_EQ(service->articles().runningPasses(), 0);
    EXPECT_EQ(service->articles().sqliteDB(), nullptr);
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts[1].id, 1003);
    toasts.clear();
    EXPECT_FALSE(run(QStringLiteral("sync_articles_task")));
    EXPECT_TRUE(toasts.isEmpty());

    service = std::make_unique<ArticulosSyncService>(scheduler, session);
    service->setNotificationSinkForTests([this](const Toast &t) { toasts.append(t); });
    service->setDatabaseFactoryForTests([this] { return openDatabase(); });
    service->artSyncCallbackDispatcher();
    AppLogger::instance().clearHistory();
    onLogged(kMobileArticles, [this] { service.reset(); });
    QCoro::Task<bool> task = scheduler.handler()(QStringLiteral("sync_articles_task"), std::nullopt);
    EXPECT_FALSE(await(std::move(task)));
    EXPECT_EQ(service, nullptr);
    EXPECT_TRUE(logged(QStringLiteral("Sync cancelada limpiamente")));
    // The handler the scheduler keeps outlives the entry point and runs nothing.
    EXPECT_FALSE(await(scheduler.handler()(QStringLiteral("sync_articles_task"), std::nullopt)));
}

INSTANTIATE_TEST_SUITE_P(Stores, ArtSyncBackgroundTest, ::testing::Values(StoreKind::sqlite),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
