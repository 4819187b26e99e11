/*
 * Checks how an ERP article is registered: looked up on the platform, created there if absent, and
 * stored locally for the session. Articles are first read from the ERP double, then passed to
 * saveArtERP or saveMassive, and the results are compared with the platform's POST count, the
 * local row and the messages shown. Both counts and messages accumulate within a test, so a second
 * step either clears them or expects the running total. The suite runs on SQLite and on Firebird.
 */
#include "article_state_fixture.h"

#include "state/article_registration.h"

namespace corvane::test {
namespace {

class ArticleRegistrationTest : public ArticleStateOnBothStores {
protected:
    ArticleRegistration &registration() { return context().articleRegistration(); }
    // The article as the ERP's list gives it to the table.
    Articulo erpArticle(const QString &clave) {
        std::optional<Articulo> a = await(service->getArticuloByClave(clave)).result;
        // An unknown key is recorded as a failure and an empty article returned, since a fatal
        // assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(a.has_value()) << clave.toStdString();
        return a.value_or(Articulo{});
    }
    QStringList messageTexts() const {
        QStringList out;
        for (const UserMessage &m : messages())
            out.append(m.text);
        return out;
    }
};

TEST_P(ArticleRegistrationTest, ANewArticleIsCreatedWithItsTaxesAndStoredForTheSession) {
    platform.addTipoImpuesto(Json{{"id", 1}, {"clave", "002"}, {"nombre", "IVA"}});
    // Settings rows of another company and branch: the session decides where the article is
    // stored.
    const QList<Configuracion> foreign{
        {9, 99, 98, QStringLiteral("EMAIL"), QStringLiteral("erp@tienda.example.com"), {}},
        {10, 99, 98, QStringLiteral("PASSWORD"), QStringLiteral("Erp-2"), {}},
        {11, 99, 98, QStringLiteral("BRANCH_ID"), QStringLiteral("17"), {}}};
    const std::optional<Articulo> saved =
        await(registration().saveArtERP(erpArticle(ErpFixture::kPlain), serviceOfRows(foreign)));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(platform.countOf("POST", QStringLiteral("/Articulos")), 1);
    ASSERT_TRUE(platform.articulo(ErpFixture::kPlain).has_value());
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Artículo nuevo sincronizado correctamente")});
    // localRow searches under the session's company 3 and branch 5, so a row stored under the
    // facade's 99 and 98 would not be found at all.
    const std::optional<Articulo> row = localRow(ErpFixture::kPlain);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->empresaApiId, kEmpresa);
    EXPECT_EQ(row->sucursalApiId, kSucursal);

    // Registered again: the platform has it, nothing is created a second time, no message.
    m_sink->messages.clear();
    EXPECT_TRUE(await(registration().saveArtERP(erpArticle(ErpFixture::kPlain), service)).has_value());
    // The POST count was not reset, so 1 is still the creation from the first save.
    EXPECT_EQ(platform.countOf("POST", QStringLiteral("/Articulos")), 1);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_P(ArticleRegistrationTest, AFailedPlatformLookupNeverCreates) {
    // Only the platform's lookup fails; the ERP still supplies the article. A failed lookup does
    // not mean the article is absent, and creating it then could duplicate it, so neither a POST
    // nor a local row may follow.
    platform.failAlways("GET", QStringLiteral("/Articulos"), PlatformFault::status(503));
    EXPECT_FALSE(await(registration().saveArtERP(erpArticle(ErpFixture::kPlain), service)).has_value());
    EXPECT_EQ(platform.countOf("POST", QStringLiteral("/Articulos")), 0);
    EXPECT_FALSE(localRow(ErpFixture::kPlain).has_value());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first().type, SnackBarType::danger);
    EXPECT_EQ(messages().first().maxLines, 4);
    EXPECT_TRUE(messages().first().text.startsWith(QStringLiteral("Exception: ")))
        << messages().first().text.toStdString();
}

TEST_P(ArticleRegistrationTest, ASelectionGoesOnAfterAFailureAndSaysSo) {
    // Built by hand, because erpArticle would fail the test for a key the ERP does not have.
    Articulo missing;
    missing.clave = QStringLiteral("no-existe");
    missing.nombre = QStringLiteral("Fantasma");
    EXPECT_FALSE(await(registration().saveMassive(
        service, {erpArticle(ErpFixture::kPlain), missing, erpArticle(ErpFixture::kMultiPrice)})));
    // The failing article stands in the middle, so two creations prove that the third was still
    // tried. The messages follow the same order, one per article, and the summary closes them.
    EXPECT_EQ(platform.countOf("POST", QStringLiteral("/Articulos")), 2);
    EXPECT_TRUE(platform.articulo(ErpFixture::kMultiPrice).has_value());
    EXPECT_EQ(messageTexts(), (QStringList{QStringLiteral("Artículo nuevo sincronizado correctamente"),
                                           QStringLiteral("Exception: Artículo no encontrado"),
                                           QStringLiteral("Artículo nuevo sincronizado correctamente"),
                                           QStringLiteral("Algunos artículos no se pudieron guardar")}));
    EXPECT_EQ(messages().last().type, SnackBarType::danger);
}

TEST_P(ArticleRegistrationTest, NothingGivenDoesNothing) {
    // An absent article ends the save before the platform is asked anything, and the empty result
    // comes without a message.
    EXPECT_FALSE(await(registration().saveArtERP(std::nullopt, service)).has_value());
    EXPECT_TRUE(platform.requests().isEmpty());
    EXPECT_TRUE(messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Stores, ArticleRegistrationTest, ::testing::Values(StoreKind::sqlite, StoreKind::firebird),
                         storeName);

} // namespace
} // namespace corvane::test
