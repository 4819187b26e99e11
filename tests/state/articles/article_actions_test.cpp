/*
 * Exercises the article actions (delete, discard from the partial sync, sync of one article,
 * detail and log entries) against a platform double and a local store. A test puts articles on the
 * platform or in the store, sets faults for chosen routes, awaits one action, and then checks its
 * result, the requests the platform received, the local rows and the messages shown. Requests,
 * faults and messages pile up until they are cleared, so the loops clear or rebuild them for each
 * case. The whole suite runs on SQLite and on Firebird.
 */
#include "article_state_fixture.h"

#include "core/helpers/failure.h"
#include "core/log/app_logger.h"
#include "state/article_actions.h"

namespace corvane::test {
namespace {

class ArticleActionsTest : public ArticleStateOnBothStores {
protected:
    ArticleActions &actions() { return context().articleActions(); }
    // Builds an article as the table hands it over: without an id, and with a sku made from the
    // name, so "Uno" gives "SKU-Uno". Tests that need an id or the partial flag set them
    // afterwards.
    Articulo tableArticle(const QString &clave, const QString &nombre) {
        Articulo a;
        a.clave = clave;
        a.nombre = nombre;
        a.sku = QStringLiteral("SKU-") + nombre;
        a.claveCategoria = QString();
        return a;
    }
    // A platform without articles, faults or recorded requests; the session's account stays
    // (its token is gone: the next service signs in again).
    void resetPlatform() {
        // The order matters: the reset comes first, and the user is added to the emptied platform,
        // so that the next sign-in finds an account.
        platform.reset();
        Preferences::setToken(QString());
        platform.addUser({QStringLiteral("tienda@corvane.example.com"), QStringLiteral("Plataforma-1"), 7, kEmpresa,
                          kSucursal, QStringLiteral("ADMIN"), QStringLiteral("tienda@corvane.example.com")});
    }
    // Only the texts, in the order the messages were shown, so a whole sequence can be compared at
    // once.
    QStringList messageTexts() const {
        QStringList out;
        for (const UserMessage &m : messages())
            out.append(m.text);
        return out;
    }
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
        // Whether the store holds the article as deleted afterwards, which localRow tells when its
        // second argument is true.
        bool recordedDeleted;
    };
    const QString kGone = QStringLiteral("Artículo eliminado en Corvane");
    const QString kFailed = QStringLiteral("Error al eliminar artículo en Corvane");
    int n = 0;
    // An article that is not on the platform counts as deleted: true is returned, no DELETE is
    // sent and no message is shown, yet the deletion is recorded locally even though there was no
    // row. A failed look-up must not be taken for such an absence, so it returns false and leaves
    // the local row as it was.
    for (const Case &c : {Case{"onPlatformWithLocalRow", true, std::nullopt, true, true, 1, {kGone}, true},
                          Case{"notOnPlatformNoLocalRow", false, std::nullopt, false, true, 0, {}, true},
                          Case{"lookupFailed", true, PlatformFault::status(503), true, false, 0, {kFailed}, false}}) {
        // The store is not emptied between cases, so each one gets its own key: DEL-1, DEL-2 and
        // DEL-3.
        const QString clave = QStringLiteral("DEL-%1").arg(++n);
        if (c.onPlatform)
            platform.putArticulo(Json{{"clave", clave.toStdString()}, {"nombre", "Borrar"}});
        if (c.localRow)
            putLocal(clave, QStringLiteral("Borrar"), QStringLiteral("S"));
        if (c.lookupFault)
            platform.failAlways("GET", QStringLiteral("/Articulos"), *c.lookupFault);
        // Cleared after the arranging, so that the counts and texts below belong to this delete
        // alone.
        platform.clearRequests();
        m_sink->messages.clear();

        EXPECT_EQ(await(actions().deleteArt(tableArticle(clave, QStringLiteral("Borrar")))), c.expected) << c.name;
        EXPECT_EQ(platform.countOf("DELETE", QStringLiteral("/Articulos")), c.deletes) << c.name;
        EXPECT_EQ(messageTexts(), c.texts) << c.name;
        EXPECT_EQ(localRow(clave, true).has_value(), c.recordedDeleted) << c.name;
        // The ordinary look-up does not return a row recorded as deleted, so the row is expected
        // only where it existed and the delete did not go through.
        EXPECT_EQ(localRow(clave).has_value(), !c.recordedDeleted && c.localRow) << c.name;
        EXPECT_EQ(chosenForPartial(clave), !c.recordedDeleted && c.localRow) << c.name;
        // failAlways holds until it is cleared; the look-up fault would otherwise also break the
        // delete of DEL-X below.
        platform.clearFaults();
    }

    // A delete the platform refuses reaches the caller; nothing is recorded locally.
    platform.putArticulo(Json{{"clave", "DEL-X"}, {"nombre", "Borrar"}});
    putLocal(QStringLiteral("DEL-X"), QStringLiteral("Borrar"), QStringLiteral("S"));
    // Only DELETE fails, so the look-up still finds the article and the action gets as far as the
    // refused request. Unlike a failed look-up, which returns false, this one throws.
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
    // A discard that went by the id would clear the flag of K-2, or write the key and name of K-1
    // over its row. The checks on K-2 below cover both.
    fromTable.id = other->id;
    fromTable.syncParcial = QStringLiteral("S");

    EXPECT_TRUE(await(actions().discard(fromTable)).has_value());
    // The caller's own object is changed too, so the table shows the new flag without reading the
    // row again.
    EXPECT_EQ(fromTable.syncParcial, QStringLiteral("N"));
    EXPECT_FALSE(chosenForPartial(QStringLiteral("K-1")));
    EXPECT_TRUE(chosenForPartial(QStringLiteral("K-2")));
    const std::optional<Articulo> untouched = localRow(QStringLiteral("K-2"));
    ASSERT_TRUE(untouched.has_value());
    EXPECT_EQ(untouched->nombre, QStringLiteral("Dos"));
    EXPECT_EQ(untouched->clave, QStringLiteral("K-2"));
    // A successful discard is silent; only the returned value tells of it.
    EXPECT_TRUE(messages().isEmpty());
}

TEST_P(ArticleActionsTest, AFailedDiscardKeepsTheFlagAndSaysSo) {
    Articulo fromTable = tableArticle(QStringLiteral("K-9"), QStringLiteral("Nueve"));
    fromTable.syncParcial = QStringLiteral("S");
    // K-9 has no local row. On Firebird that alone makes the discard fail, so the store is left
    // open there.
    if (!isFirebird()) {
        // SQLite stores an article without a row; make its write fail instead.
        await(stores().close());
    }
    EXPECT_FALSE(await(actions().discard(fromTable)).has_value());
    // The flag in the caller's object may change only once the write has succeeded; otherwise the
    // table would show a discard that the store does not have.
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
    // pushes() keeps growing through this test, so the later checks for 1 mean that no further
    // push was made.
    ASSERT_EQ(platform.pushes().size(), 1);
    EXPECT_TRUE(localRow(clave).has_value()); // stored from the ERP on the way
    // The two messages shown are separate from the returned SyncResult, whose text names the
    // prices and does not appear in this list.
    EXPECT_EQ(messageTexts(), (QStringList{QStringLiteral("Iniciando sincronización de precios del artículo ") + clave,
                                           QStringLiteral("Sincronización de artículo completada")}));

    // Now synchronised: the same price again pushes nothing.
    ArticleActions::SyncResult again = await(actions().syncArticle(service, fromTable, TypeArticleSync::prices));
    // The first call left a local row with the price, and that row is now the previous price to
    // compare with.
    EXPECT_EQ(again.message, QStringLiteral("No hay cambios en el precio"));
    EXPECT_EQ(again.type, SnackBarType::info);
    EXPECT_EQ(platform.pushes().size(), 1);

    // A failed platform look-up: nothing pushed, a danger result.
    platform.failAlways("GET", QStringLiteral("/Articulos"), PlatformFault::status(500));
    // Asks for stock rather than prices: the price is unchanged by now, so with prices a missing
    // push would not show that the failed look-up prevented it.
    ArticleActions::SyncResult failed = await(actions().syncArticle(service, fromTable, TypeArticleSync::stock));
    EXPECT_EQ(failed.type, SnackBarType::danger);
    EXPECT_TRUE(failed.message.startsWith(QStringLiteral("Error durante la sincronización: ")))
        << failed.message.toStdString();
    EXPECT_EQ(platform.pushes().size(), 1);
}

TEST_P(ArticleActionsTest, SyncOutcomesByKind) {
    // Must match the images that the ERP side gives for kPlain; otherwise "imagesAlike" would save
    // the article instead of finding no change.
    const QStringList plainImages{QStringLiteral("https://img.example.com/caf-001.png"),
                                  QStringLiteral("https://img.example.com/caf-001-b.png")};
    struct Case {
        const char *name;
        QString clave;
        TypeArticleSync kind;
        bool onPlatform;
        QStringList platformImages;
        bool pushRefused;
        QString message;
        SnackBarType type;
        int pushes; // price-and-stock pushes received
        int saves;  // article saves (PUT) received
    };
    // A refused push is not reported as an error: the request is received and counted, but the
    // result is an info that nothing was changed. Prices and stock go through the push route,
    // while images go through a save of the whole article.
    const Case cases[] = {
        {"stockPushed",
         ErpFixture::kMultiPrice,
         TypeArticleSync::stock,
         true,
         {},
         false,
         "Sincronización de existencias del artículo completada",
         SnackBarType::success,
         1,
         0},
        {"stockPushRefused",
         ErpFixture::kComponent1,
         TypeArticleSync::stock,
         true,
         {},
         true,
         "No se realizaron cambios en el artículo",
         SnackBarType::info,
         1,
         0},
        {"imagesMissingOnPlatform",
         ErpFixture::kPlain,
         TypeArticleSync::images,
         true,
         {},
         false,
         "Sincronización de imágenes del artículo completada",
         SnackBarType::success,
         0,
         1},
        {"imagesAlike", ErpFixture::kPlain, TypeArticleSync::images, true, plainImages, false,
         "No hay cambios en las imágenes", SnackBarType::info, 0, 0},
        {"notOnPlatform",
         ErpFixture::kPlain,
         TypeArticleSync::prices,
         false,
         {},
         false,
         "Error durante la sincronización: Artículo no existe en Corvane",
         SnackBarType::danger,
         0,
         0},
    };
    for (const Case &c : cases) {
        // Gives each case an empty platform, so the counts below start from zero and no article or
        // refusal carries over.
        resetPlatform();
        if (c.onPlatform) {
            Json images = Json::array();
            // The id is worked out before the image is added, so the two images of plainImages get
            // the ids 1 and 2.
            for (const QString &url : c.platformImages)
                images.push_back(Json{{"urlImagen", url.toStdString()}, {"id", images.size() + 1}});
            platform.putArticulo(Json{{"clave", c.clave.toStdString()}, {"nombre", "Art"}, {"imagenes", images}});
        }
        // Only the push route fails; the look-up still works, so the action really reaches the
        // push.
        if (c.pushRefused)
            platform.failAlways("PUT", QStringLiteral("/Articulos/ActualizarPrecioExistenciaByClave"),
                                PlatformFault::status(500));
        const ArticleActions::SyncResult r =
            await(actions().syncArticle(service, tableArticle(c.clave, QStringLiteral("Art")), c.kind));
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_EQ(r.type, c.type) << c.name;
        EXPECT_EQ(platform.countOf("PUT", QStringLiteral("/Articulos/ActualizarPrecioExistenciaByClave")), c.pushes)
            << c.name;
        // The push route starts with the same path, but it is not counted here: "stockPushed"
        // expects one push and no saves.
        EXPECT_EQ(platform.countOf("PUT", QStringLiteral("/Articulos")), c.saves) << c.name;
        // No kind of sync may create the article on the platform, not even when it is missing
        // there.
        EXPECT_EQ(platform.countOf("POST", QStringLiteral("/Articulos")), 0) << c.name;
    }

    // An image push without a platform copy fails the action itself.
    resetPlatform();
    // The platform is empty again. For prices a missing article comes back as a danger result, but
    // for images the caller must be ready for an exception.
    EXPECT_THROW(await(actions().syncArticle(service, tableArticle(ErpFixture::kPlain, QStringLiteral("Art")),
                                             TypeArticleSync::images)),
                 Failure);
}

TEST_P(ArticleActionsTest, DetailFailuresAndTheLogOfAnEmptyKey) {
    EXPECT_THROW(await(actions().detail(service, QString())), Failure);
    EXPECT_THROW(await(actions().detail(service, QStringLiteral("no-existe"))), Failure);
    // The key exists in the ERP, so the missing service alone is the reason for the empty result;
    // it does not throw as the two bad keys do.
    EXPECT_FALSE(await(actions().detail(nullptr, ErpFixture::kPlain)).has_value());

    AppLogger::instance().log(LogLevel::info, QStringLiteral("uno"), QStringLiteral("t"), QStringLiteral("K-1"));
    AppLogger::instance().log(LogLevel::info, QStringLiteral("otro"), QStringLiteral("t"), QStringLiteral("K-2"));
    // An entry without a key is in the log on purpose: a plain comparison with the empty key would
    // return it, and the next check demands an empty list.
    AppLogger::instance().log(LogLevel::info, QStringLiteral("sin clave"), QStringLiteral("t"), QString());
    EXPECT_TRUE(ArticleActions::logEntries(QString()).isEmpty());
    const QList<LogEntry> entries = ArticleActions::logEntries(QStringLiteral("K-1"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().message, QStringLiteral("uno"));
}

// Runs each TEST_P above once per store; storeName supplies the ending of the test names. Tests
// that expect different behaviour from the two stores ask isFirebird().
INSTANTIATE_TEST_SUITE_P(Stores, ArticleActionsTest, ::testing::Values(StoreKind::sqlite, StoreKind::firebird),
                         storeName);

} // namespace
} // namespace corvane::test
