#include "article_state_fixture.h"

#include "core/helpers/failure.h"
#include "core/log/app_logger.h"
#include "state/article_actions.h"

namespace corvane::test {
namespace {

class ArticleActionsTest : public ArticleStateOnBothStores {
protected:
    ArticleActions &actions() {
        if (!m_actions)
            m_actions =
                std::make_unique<ArticleActions>(stores(), context().ui(), context().settings(), context().messages());
        return *m_actions;
    }
    void TearDown() override {
        m_actions.reset();
        ArticleStateOnBothStores::TearDown();
    }
    Articulo tableArticle(const QString &clave, const QString &nombre) {
        Articulo a;
        a.clave = clave;
        a.nombre = nombre;
        a.sku = QStringLiteral("SKU-") + nombre;
        a.claveCategoria = QString();
        return a;
    }
    QStringList messageTexts() const {
        QStringList out;
        for (const UserMessage &m : messages())
            out.append(m.text);
        return out;
    }

    std::unique_ptr<ArticleActions> m_actions;
};

TEST_P(ArticleActionsTest, DeleteOutcomes) {
    struct Case {
        const char *name;
        bool onPlatform;
        std::optional<PlatformFault> lookupFault;
        bool localRow;
        bool expected;
        int deletes;
        QStringList texts;
        bool recordedDeleted;
    };
    const QString kGone = QStringLiteral("Artículo eliminado en Corvane");
    const QString kFailed = QStringLiteral("Error al eliminar artículo en Corvane");
    int n = 0;
    for (const Case &c : {Case{"onPlatformWithLocalRow", true, std::nullopt, true, true, 1, {kGone}, true},
                          Case{"notOnPlatformNoLocalRow", false, std::nullopt, false, true, 0, {}, true},
                          Case{"lookupFailed", true, PlatformFault::status(503), true, false, 0, {kFailed}, false}}) {
        const QString clave = QStringLiteral("DEL-%1").arg(++n);
        if (c.onPlatform)
            platform.putArticulo(Json{{"clave", clave.toStdString()}, {"nombre", "Borrar"}});
        if (c.localRow)
            putLocal(clave, QStringLiteral("Borrar"), QStringLiteral("S"));
        if (c.lookupFault)
            platform.failAlways("GET", QStringLiteral("/Articulos"), *c.lookupFault);
        platform.clearRequests();
        m_sink->messages.clear();

        EXPECT_EQ(await(actions().deleteArt(tableArticle(clave, QStringLiteral("Borrar")))), c.expected) << c.name;
        EXPECT_EQ(platform.countOf("DELETE", QStringLiteral("/Articulos")), c.deletes) << c.name;
        EXPECT_EQ(messageTexts(), c.texts) << c.name;
        EXPECT_EQ(localRow(clave, true).has_value(), c.recordedDeleted) << c.name;
        EXPECT_EQ(localRow(clave).has_value(), !c.recordedDeleted && c.localRow) << c.name;
        EXPECT_EQ(chosenForPartial(clave), !c.recordedDeleted && c.localRow) << c.name;
        platform.clearFaults();
    }

    // A delete the platform refuses reaches the caller; nothing is recorded locally.
    platform.putArticulo(Json{{"clave", "DEL-X"}, {"nombre", "Borrar"}});
    putLocal(QStringLiteral("DEL-X"), QStringLiteral("Borrar"), QStringLiteral("S"));
    platform.failAlways("DELETE", QStringLiteral("/Articulos"), PlatformFault::status(500));
    EXPECT_ANY_THROW(await(actions().deleteArt(tableArticle(QStringLiteral("DEL-X"), QStringLiteral("Borrar")))));
    EXPECT_FALSE(localRow(QStringLiteral("DEL-X"), true).has_value());
    EXPECT_TRUE(chosenForPartial(QStringLiteral("DEL-X")));
}

TEST_P(ArticleActionsTest, DiscardFindsTheRowByKeyNeverByAForeignId) {
    putLocal(QStringLiteral("K-1"), QStringLiteral("Uno"), QStringLiteral("S"));
    putLocal(QStringLiteral("K-2"), QStringLiteral("Dos"), QStringLiteral("S"));
    const std::optional<Articulo> other = localRow(QStringLiteral("K-2"));
    ASSERT_TRUE(other && other->id);
    // The table's article carries an id from elsewhere (the ERP's) that is another row's.
    Articulo fromTable = tableArticle(QStringLiteral("K-1"), QStringLiteral("Uno"));
    fromTable.id = other->id;
    fromTable.syncParcial = QStringLiteral("S");

    EXPECT_TRUE(await(actions().discard(fromTable)).has_value());
    EXPECT_EQ(fromTable.syncParcial, QStringLiteral("N"));
    EXPECT_FALSE(chosenForPartial(QStringLiteral("K-1")));
    EXPECT_TRUE(chosenForPartial(QStringLiteral("K-2")));
    const std::optional<Articulo> untouched = localRow(QStringLiteral("K-2"));
    ASSERT_TRUE(untouched.has_value());
    EXPECT_EQ(untouched->nombre, QStringLiteral("Dos"));
    EXPECT_EQ(untouched->clave, QStringLiteral("K-2"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_P(ArticleActionsTest, AFailedDiscardKeepsTheFlagAndSaysSo) {
    Articulo fromTable = tableArticle(QStringLiteral("K-9"), QStringLiteral("Nueve"));
    fromTable.syncParcial = QStringLiteral("S");
    if (!isFirebird()) {
        // SQLite stores an article without a row; make its write fail instead.
        await(stores().close());
    }
    EXPECT_FALSE(await(actions().discard(fromTable)).has_value());
    EXPECT_EQ(fromTable.syncParcial, QStringLiteral("S"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first().text, QStringLiteral("No se pudo descartar el artículo de la sincronización parcial"));
    EXPECT_EQ(messages().first().type, SnackBarType::danger);
}

TEST_P(ArticleActionsTest, PriceSyncPushesOnlyAChangeAndAFailedLookupPushesNothing) {
    const QString clave = ErpFixture::kPlain;
    platform.putArticulo(Json{{"clave", clave.toStdString()}, {"nombre", "Café"}});
    Articulo fromTable = tableArticle(clave, QStringLiteral("Café"));

    // No local row: no previous price, so the price is pushed.
    ArticleActions::SyncResult first = await(actions().syncArticle(service, fromTable, TypeArticleSync::prices));
    EXPECT_EQ(first.message, QStringLiteral("Sincronización de precios del artículo completada"));
    EXPECT_EQ(first.type, SnackBarType::success);
    ASSERT_EQ(platform.pushes().size(), 1);
    EXPECT_TRUE(localRow(clave).has_value()); // stored from the ERP on the way
    EXPECT_EQ(messageTexts(), (QStringList{QStringLiteral("Iniciando sincronización de precios del artículo ") + clave,
                                           QStringLiteral("Sincronización de artículo completada")}));

    // A failed platform look-up: nothing pushed, a danger result.
    platform.failAlways("GET", QStringLiteral("/Articulos"), PlatformFault::status(500));
    ArticleActions::SyncResult failed = await(actions().syncArticle(service, fromTable, TypeArticleSync::stock));
    EXPECT_EQ(failed.type, SnackBarType::danger);
    EXPECT_TRUE(failed.message.startsWith(QStringLiteral("Error durante la sincronización: ")))
        << failed.message.toStdString();
    EXPECT_EQ(platform.pushes().size(), 1);
}

TEST_P(ArticleActionsTest, DetailFailuresAndTheLogOfAnEmptyKey) {
    EXPECT_THROW(await(actions().detail(service, QString())), Failure);
    EXPECT_THROW(await(actions().detail(service, QStringLiteral("no-existe"))), Failure);
    EXPECT_FALSE(await(actions().detail(nullptr, ErpFixture::kPlain)).has_value());

    AppLogger::instance().log(LogLevel::info, QStringLiteral("uno"), QStringLiteral("t"), QStringLiteral("K-1"));
    AppLogger::instance().log(LogLevel::info, QStringLiteral("otro"), QStringLiteral("t"), QStringLiteral("K-2"));
    AppLogger::instance().log(LogLevel::info, QStringLiteral("sin clave"), QStringLiteral("t"), QString());
    EXPECT_TRUE(ArticleActions::logEntries(QString()).isEmpty());
    const QList<LogEntry> entries = ArticleActions::logEntries(QStringLiteral("K-1"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().message, QStringLiteral("uno"));
}

INSTANTIATE_TEST_SUITE_P(Stores, ArticleActionsTest, ::testing::Values(StoreKind::sqlite, StoreKind::firebird),
                         storeName);

} // namespace
} // namespace corvane::test
