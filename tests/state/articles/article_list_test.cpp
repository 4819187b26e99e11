/*
 * Checks what the article list shows, using local rows put in a store and the answers of the ERP
 * double. The first suite runs on SQLite and on Firebird and covers local pages, counts and the
 * two listing flows; the second runs on SQLite alone and reads the variables that reached the ERP.
 * A test seeds rows with putLocal, awaits articulos, then compares keys, recorded calls and
 * messages. Recorded calls pile up until clearCalls, and the partial sync setting lives outside
 * the list, so both are put in order before the call under test.
 */
#include "article_state_fixture.h"

#include "state/app_context.h"
#include "state/article_list.h"
#include "state/local_articles.h"

namespace corvane::test {
namespace {

// An absent name becomes "?", so the article still takes its place in the comparison instead of
// dropping out. The order of the list is kept and therefore checked too.
QStringList names(const std::vector<Articulo> &list) {
    QStringList out;
    for (const Articulo &a : list)
        out.append(a.nombre.value_or(QStringLiteral("?")));
    return out;
}

QStringList claves(const std::vector<Articulo> &list) {
    QStringList out;
    for (const Articulo &a : list)
        out.append(a.clave.value_or(QStringLiteral("?")));
    return out;
}

class ArticleListTest : public ArticleStateOnBothStores {
protected:
    ArticleList &list() { return context().articles(); }

    // Live rows of the session chosen for partial sync (Alfa, Beta), one not chosen (Gamma),
    // and rows that never count: deleted (Delta), another branch (Epsilon), another company
    // (Zeta).
    void seedSessionAndNeighbours() {
        putLocal(QStringLiteral("K-A"), QStringLiteral("Alfa"), QStringLiteral("S"));
        putLocal(QStringLiteral("K-B"), QStringLiteral("Beta"), QStringLiteral("S"));
        putLocal(QStringLiteral("K-G"), QStringLiteral("Gamma"), QStringLiteral("N"));
        putLocal(QStringLiteral("K-D"), QStringLiteral("Delta"), QStringLiteral("S"), true);
        // The deleted flag is spelled out only to reach the arguments after it. Branch 6 differs
        // from the session's 5 while the company stays 3, so only the branch can keep this row
        // out; the next row does the reverse with company 4.
        putLocal(QStringLiteral("K-E"), QStringLiteral("Epsilon"), QStringLiteral("S"), false, kEmpresa, 6);
        putLocal(QStringLiteral("K-Z"), QStringLiteral("Zeta"), QStringLiteral("S"), false, 4, kSucursal);
    }
};

TEST_P(ArticleListTest, PartialPagesAndCountsKeepToTheSession) {
    seedSessionAndNeighbours();
    struct Case {
        const char *name;
        int size;
        int page;
        QString search;
        QStringList expected;
    };
    // Reads the store directly, so that each case can give its own page size.
    LocalArticles local(stores(), isFirebird());
    // Pages count from 1, and 0 is read as 1. With one row per page, page 2 skips Alfa and holds
    // Beta. Zeta does exist under company 4, so its empty result shows that a search stays within
    // the session.
    for (const Case &c :
         {Case{"firstPage", 20, 1, {}, {"Alfa", "Beta"}}, Case{"pageBelowOneIsTheFirst", 20, 0, {}, {"Alfa", "Beta"}},
          Case{"secondPageOfOne", 1, 2, {}, {"Beta"}}, Case{"pastTheEnd", 20, 2, {}, {}},
          Case{"search", 20, 1, QStringLiteral("Bet"), {"Beta"}},
          Case{"searchOutsideTheSession", 20, 1, QStringLiteral("Zeta"), {}}}) {
        EXPECT_EQ(names(await(local.partialPage(c.size, c.page, c.search))), c.expected) << c.name;
    }
    // With true only the chosen rows count, Alfa and Beta; with false Gamma joins them and makes
    // 3. The deleted and foreign rows are left out both times.
    EXPECT_EQ(await(local.count(true)), 2);
    EXPECT_EQ(await(local.count(false)), 3);

    // The list's own count takes no argument: it follows the setting in force at the call, so the
    // same rows give 2 and then 3.
    Configuration::setSyncParcial(true);
    EXPECT_EQ(await(list().count()), 2);
    Configuration::setSyncParcial(false);
    EXPECT_EQ(await(list().count()), 3);
}

// Two sources meet in one page: deletions reported by the ERP that are not yet recorded locally,
// then the live rows marked "S". Beta is marked "N" and stays out.
TEST_P(ArticleListTest, PartialFlowListsTheChosenArticlesWithKeptDeletedFirst) {
    Configuration::setSyncParcial(true);
    putLocal(ErpFixture::kPlain, QStringLiteral("Alfa"), QStringLiteral("S"));
    putLocal(ErpFixture::kMultiPrice, QStringLiteral("Beta"), QStringLiteral("N"));
    // Already recorded as deleted: never listed again.
    putLocal(ErpFixture::kDeleted2, QStringLiteral("Viejo"), QStringLiteral("N"), true);

    EXPECT_EQ(list().page(FlujoProvider::querySyncParcialArticles).pagina, 1);
    const std::vector<Articulo> page =
        await(list().articulos(service, FilterArticle{}, FlujoProvider::querySyncParcialArticles));
    EXPECT_EQ(claves(page), (QStringList{ErpFixture::kDeleted1, ErpFixture::kPlain}));
    // Stops here on a wrong size, because the indexing below would run past the end.
    ASSERT_EQ(page.size(), 2u);
    EXPECT_TRUE(page[0].eliminado);
    EXPECT_FALSE(page[1].eliminado);
    EXPECT_FALSE(page[1].esNuevo);
    // The first page (1) reads the ERP's deleted page 0.
    const QList<GraphCall> deleted = erp.callsTo(QStringLiteral("deletedProductList"));
    ASSERT_FALSE(deleted.isEmpty());
    // A missing offset reads as null, which is not equal to 0, so leaving the variable out fails
    // as well.
    EXPECT_EQ(deleted.last().variables.value("offset", Json()), Json(0));
}

TEST_P(ArticleListTest, PartialFlowWithoutChosenRowsAsksTheErpNothing) {
    Configuration::setSyncParcial(true);
    putLocal(ErpFixture::kPlain, QStringLiteral("Alfa"), QStringLiteral("N"));
    // Drops whatever was recorded during set-up. The check below then covers the whole flow,
    // including the query for deleted articles.
    erp.clearCalls();
    EXPECT_TRUE(await(list().articulos(service, FilterArticle{}, FlujoProvider::querySyncParcialArticles)).empty());
    EXPECT_TRUE(erp.graphCalls().isEmpty());
}

TEST_P(ArticleListTest, CatalogueFlowMarksNewArticlesAndPackages) {
    putLocal(ErpFixture::kPlain, QStringLiteral("Alfa"), QStringLiteral("N"));
    const std::vector<Articulo> page = await(list().articulos(service, FilterArticle{}, FlujoProvider::queryArticles));
    ASSERT_FALSE(page.empty());
    int deleted = 0;
    for (const Articulo &a : page) {
        const QString clave = a.clave.value_or(QString());
        if (a.eliminado) {
            ++deleted;
            continue;
        }
        // Only the key stored above is known locally, so every other live article must be marked
        // new. Deleted entries have left the loop by now and carry no such expectation.
        EXPECT_EQ(a.esNuevo, clave != ErpFixture::kPlain) << clave.toStdString();
        if (clave == ErpFixture::kPackage) {
            EXPECT_GE(a.existencias, 0.0);
        }
    }
    // No deletion is recorded locally here, so both of the ERP's deleted articles are listed; the
    // partial flow test records one beforehand and gets one.
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_P(ArticleListTest, WithoutCredentialsTheListIsEmptyAndSilent) {
    // A facade without settings rows has no credentials. Both calls must then return empty before
    // any query is sent, and without telling the user.
    auto bare = std::make_shared<ApiVelnorService>(QList<Config>{}, QList<Configuracion>{});
    erp.clearCalls();
    EXPECT_TRUE(await(list().articulos(bare, FilterArticle{}, FlujoProvider::queryArticles)).empty());
    EXPECT_TRUE(await(list().departments(bare)).empty());
    EXPECT_TRUE(erp.graphCalls().isEmpty());
    EXPECT_TRUE(messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Stores, ArticleListTest, ::testing::Values(StoreKind::sqlite, StoreKind::firebird), storeName);

// The catalogue flow's filter words as the ERP receives them.
class ArticleFilterWordsTest : public ArticleStateTest {
protected:
    StoreKind storeKind() const override { return StoreKind::sqlite; }
};

TEST_F(ArticleFilterWordsTest, FilterWordsSentToTheErp) {
    // A list of its own over the context's stores, so its pages start from the defaults; the 20
    // items expected in the neutral case come from there.
    ArticleList list(stores(), context().ui(), context().messages());
    struct Case {
        const char *name;
        FilterArticle filter;
        Json expected; // variables that must be sent with these values
        QStringList absent;
    };
    FilterArticle search;
    search.search = QStringLiteral("café");
    FilterArticle yes;
    // The words "Si" and "No" have to arrive as the booleans true and false, not as text.
    yes.favorito = QStringLiteral("Si");
    yes.granel = QStringLiteral("No");
    yes.categoria = ErpFixture::kCategory;
    yes.departamento = ErpFixture::kDepartment;
    FilterArticle noStock;
    noStock.existencias = QStringLiteral("No");
    FilterArticle conflict;
    conflict.existencias = QStringLiteral("Conflicto");
    FilterArticle negative;
    negative.disponible = QStringLiteral("Negativa");
    // Stock and page size are sent even when nothing is filtered, while an unused filter must be
    // missing altogether, not sent as null. Asking for no stock keeps stock at 1 and adds a
    // maximum of 0.000001; negative availability changes stock to 4 with a maximum of 0.
    for (const Case &c :
         {Case{"neutral",
               FilterArticle{},
               Json{{"stock", 1}, {"items", 20}},
               {"description", "favorite", "bulk", "category", "department", "minimumStock", "maximumStock"}},
          Case{"search", search, Json{{"description", "café"}}, {"favorite", "bulk"}},
          Case{"options",
               yes,
               Json{{"favorite", true}, {"bulk", false}, {"department", ErpFixture::kDepartment.toStdString()}},
               {"description"}},
          Case{"noStock", noStock, Json{{"stock", 1}, {"maximumStock", 0.000001}}, {"minimumStock"}},
          Case{"conflict", conflict, Json{{"stock", 1}, {"stockStatus", 1}}, {}},
          Case{"negativeAvailability", negative, Json{{"stock", 4}, {"maximumStock", 0.0}}, {}}}) {
        // Cleared for each case, so the single productList call found below belongs to this case.
        erp.clearCalls();
        await(list.articulos(service, c.filter, FlujoProvider::queryArticles));
        const QList<GraphCall> calls = erp.callsTo(QStringLiteral("productList"));
        ASSERT_EQ(calls.size(), 1) << c.name;
        const Json &sent = calls.first().variables;
        for (const auto &[key, value] : c.expected.items())
            EXPECT_EQ(sent.value(key, Json()), value) << c.name << " " << key;
        for (const QString &key : c.absent)
            EXPECT_FALSE(sent.contains(key.toStdString())) << c.name << " " << key.toStdString();
    }
}

TEST_F(ArticleFilterWordsTest, PagesPerFlowAndTheirFirstPage) {
    ArticleList list(stores(), context().ui(), context().messages());
    int countReloads = 0;
    QObject::connect(&list, &ArticleList::countInvalidated, [&] { ++countReloads; });
    // The partial flow has no page 0: setting it reads back as page 1, with the size of 50 kept.
    list.setPage(FlujoProvider::querySyncParcialArticles, PaginatedList(0, 50));
    EXPECT_EQ(list.page(FlujoProvider::querySyncParcialArticles).pagina, 1);
    list.setPage(FlujoProvider::queryArticles, PaginatedList(4, 100));
    // Refresh takes this flow from page 4 of 100 back to page 0 of 20 and leaves the other flow's
    // size alone. The count is invalidated once over both setPage calls and the refresh.
    list.refresh(FlujoProvider::queryArticles);
    EXPECT_EQ(list.page(FlujoProvider::queryArticles).pagina, 0);
    EXPECT_EQ(list.page(FlujoProvider::queryArticles).tamanioPagina, 20);
    EXPECT_EQ(list.page(FlujoProvider::querySyncParcialArticles).tamanioPagina, 50);
    EXPECT_EQ(countReloads, 1);

    // The ERP counts from 0: page 3 of 20 starts at row 60.
    list.setPage(FlujoProvider::queryArticles, PaginatedList(3, 20));
    erp.clearCalls();
    await(list.articulos(service, FilterArticle{}, FlujoProvider::queryArticles));
    ASSERT_EQ(erp.callsTo(QStringLiteral("productList")).size(), 1);
    // The catalogue sends its offset as text, so the number 60 would not match. The deleted list
    // in the partial flow sends a number.
    EXPECT_EQ(erp.callsTo(QStringLiteral("productList")).first().variables.value("offset", Json()), Json("60"));
}

TEST_F(ArticleFilterWordsTest, AnErpErrorOnTheCatalogueIsShownAndDeletedArticlesStillListed) {
    // The fault covers productList alone, so the query for deleted articles still answers and its
    // two entries make up the page.
    erp.addFault(QStringLiteral("productList"), ErpFault::graphql({QStringLiteral("Servicio no disponible")}));
    ArticleList list(stores(), context().ui(), context().messages());
    const std::vector<Articulo> page = await(list.articulos(service, FilterArticle{}, FlujoProvider::queryArticles));
    EXPECT_EQ(claves(page), (QStringList{ErpFixture::kDeleted1, ErpFixture::kDeleted2}));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first().type, SnackBarType::danger);
    EXPECT_TRUE(messages().first().text.contains(QStringLiteral("Servicio no disponible")));
}

} // namespace
} // namespace corvane::test
