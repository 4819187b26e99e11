#include "art_sync_fixture.h"

#include "core/helpers/failure.h"
#include "core/log/logging_setup.h"
#include "sync/background/articulos_sync_service.h"

namespace corvane::test {
namespace {

class ArtSyncBackgroundTest : public ArtSyncTest {
protected:
    void SetUp() override {
        ArtSyncTest::SetUp();
        if (IsSkipped())
            return;
        platformJoinsArticleParts();
        ArticulosSyncService::setNotificationSinkForTests([this](const Toast &t) { toasts.append(t); });
        initLogging(); // the task's own call then keeps this logger
        AppLogger::instance().setConsoleEnabled(false);
        ArticulosSyncService::setDatabaseFactoryForTests([this] {
            SqliteOptions options;
            options.directory = m_dir.path() + QStringLiteral("/CorvaneErp/CorvaneErp");
            return std::make_unique<CorvaneErpBd>(options);
        });
    }
    void TearDown() override {
        ArticulosSyncService::setNotificationSinkForTests({});
        ArticulosSyncService::setDatabaseFactoryForTests({});
        ArticulosSyncService::setVentasRunner({});
        shutdownLogging();
        ArtSyncTest::TearDown();
    }
    bool run(const QString &task, std::optional<Json> input = std::nullopt) {
        ArticulosSyncService::artSyncCallbackDispatcher();
        BackgroundTaskHandler handler = BackgroundTasks::handler();
        return await(handler(task, std::move(input)));
    }
    QStringList toastTexts() const {
        QStringList out;
        for (const Toast &t : toasts)
            out << QString::number(t.id) + QStringLiteral("|") + t.title + QStringLiteral("|") + t.body;
        return out;
    }
    QList<Toast> toasts;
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
    EXPECT_EQ(ArtSyncCore::sqliteDB(), nullptr);                             // the connection is gone
    EXPECT_NE(ArtSyncCore::cachedErpService(), nullptr);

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
    EXPECT_EQ(ArtSyncCore::sqliteDB(), nullptr);
}

// The sales task runs the sales pass it is given on the task's connection; a failure of that
// pass gives the sales error notification and false.
TEST_P(ArtSyncBackgroundTest, SalesTask) {
    setSetting(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S"));
    setSetting(QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("cr-1"));
    CorvaneErpBd *given = nullptr;
    std::optional<bool> forced;
    bool fail = true;
    ArticulosSyncService::setVentasRunner(
        VentasTaskRunner{[&](CorvaneErpBd *db) {
                             if (db)
                                 given = db;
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

INSTANTIATE_TEST_SUITE_P(Stores, ArtSyncBackgroundTest, ::testing::Values(StoreKind::sqlite),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
