// One list of ERP articles as guardarArts takes it: the local look-ups read for the whole list,
// the progress row left at the list's last article past the ERP look-up, whichever way the list
// is left (written once at the end in SQLite, with each article in the shared Firebird store).
#include "art_sync_fixture.h"

#include "sync/job/cancelled_sync_exception.h"

namespace corvane::test {
namespace {

class ArtSyncListTest : public ArtSyncTest {
protected:
    static Articulo article(const QString &clave, const QString &nombre = QStringLiteral("Local")) {
        Articulo a;
        a.clave = clave;
        a.nombre = nombre;
        a.sku = clave;
        a.claveCategoria = QStringLiteral("cat");
        a.empresaApiId = kEmpresa;
        a.sucursalApiId = kSucursal;
        return a;
    }
    static std::vector<Articulo> list(const QStringList &claves) {
        std::vector<Articulo> out;
        for (const QString &clave : claves)
            out.push_back(article(clave));
        return out;
    }
};

// hasArticulos answers as hasArticulo would for each key, in the keys' order, a key given twice
// included, for live rows and for rows marked deleted.
TEST_P(ArtSyncListTest, LocalLookUpsOfAWholeList) {
    Steps s = makeSteps();
    ASSERT_EQ(await(s.store->syncArticulos({article(QStringLiteral("H-1"))}, kEmpresa, kSucursal)), 1);
    ASSERT_TRUE(await(s.store->markDeleted(article(QStringLiteral("H-2")), kEmpresa, kSucursal)));
    const QStringList claves = {QStringLiteral("H-1"), QStringLiteral("H-2"), QStringLiteral("H-3"),
                                QStringLiteral("H-1")};
    for (const bool eliminado : {false, true}) {
        const std::vector<bool> held = await(s.store->hasArticulos(claves, kSucursal, kEmpresa, eliminado));
        ASSERT_EQ(held.size(), size_t(claves.size()));
        for (qsizetype i = 0; i < claves.size(); ++i)
            EXPECT_EQ(held[size_t(i)], await(s.store->hasArticulo(claves[i], kSucursal, kEmpresa, eliminado)))
                << claves[i].toStdString() << (eliminado ? " (deleted)" : "");
    }
    EXPECT_EQ(await(s.store->hasArticulos({}, kSucursal, kEmpresa, false)), std::vector<bool>{});
}

// The progress row holds the position of the list's last article past the ERP look-up: after a
// whole page, after the packages list, and after a list cancelled half-way (the article it was
// cancelled in). Articles created earlier in the list are found locally by a later repetition of
// their key, so nothing is created twice.
TEST_P(ArtSyncListTest, ProgressRowAfterTheList) {
    Steps s = makeSteps();
    const QStringList page = {ErpFixture::kPlain, ErpFixture::kMultiPrice, ErpFixture::kPlain};
    EXPECT_EQ(await(s.steps->guardarArts(list(page), {}, {}, 4)), 2);
    EXPECT_EQ(setting(QStringLiteral("PUNTERO_ARTICULO_SYNC")), QStringLiteral("402"));
    EXPECT_EQ(platformRequests("POST", "/Articulos").size(), 2);
    EXPECT_TRUE(localArticulo(ErpFixture::kPlain).has_value());
    EXPECT_TRUE(localArticulo(ErpFixture::kMultiPrice).has_value());

    platform.clearRequests();
    EXPECT_EQ(await(s.steps->guardarArts(list({ErpFixture::kMultiPrice, ErpFixture::kPlain}), {}, {}, std::nullopt)),
              0);
    EXPECT_EQ(setting(QStringLiteral("PUNTERO_ARTICULO_SYNC")), QStringLiteral("2"));
    EXPECT_TRUE(platformRequests("POST", "/Articulos").isEmpty());

    // Cancelled while the first new article is sent: its position is kept, the next is not reached.
    QObject::connect(&AppLogger::instance(), &AppLogger::entryAdded, &m_logContext, [&s](const LogEntry &e) {
        if (e.message.startsWith(QStringLiteral("ENVIANDO ARTICULO A CORVANE: ") + ErpFixture::kComponent1))
            s.token->cancel();
    });
    platform.clearRequests();
    EXPECT_THROW(await(s.steps->guardarArts(list({ErpFixture::kComponent1, ErpFixture::kComponent2}), {}, {}, 7)),
                 CancelledSyncException);
    QObject::disconnect(&AppLogger::instance(), nullptr, &m_logContext, nullptr);
    EXPECT_EQ(setting(QStringLiteral("PUNTERO_ARTICULO_SYNC")), QStringLiteral("700"));
    EXPECT_TRUE(platformRequests("POST", "/Articulos").isEmpty());
    EXPECT_FALSE(localArticulo(ErpFixture::kComponent2).has_value());
}

INSTANTIATE_TEST_SUITE_P(Stores, ArtSyncListTest, ::testing::Values(StoreKind::sqlite, StoreKind::firebird),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
