/*
 * Checks ArticuloService directly against the SQLite store, with no synchronisation pass involved.
 * Rows go in through updateArticulo, or straight through the DAO when a test needs a state to be
 * there beforehand, and are then observed through getCount and getLocalArticuloByClave. Both reads
 * are expected to see only live rows of the configured company and branch, and failures to come
 * back as an empty optional rather than an exception.
 */
#include "art_sync_fixture.h"

#include "sync/articles/articulo_service.h"

namespace corvane::test {
namespace {

class ArticuloServiceTest : public ArtSyncTest {
protected:
    // The id stays unset, so saving the same key twice can only meet the stored row through its
    // key.
    Articulo article(const QString &clave, qint64 empresa = kEmpresa, qint64 sucursal = kSucursal) {
        Articulo a;
        a.clave = clave;
        a.sku = clave + QStringLiteral("-SKU");
        a.nombre = QStringLiteral("Artículo ") + clave;
        a.claveCategoria = QStringLiteral("cat");
        a.empresaApiId = empresa;
        a.sucursalApiId = sucursal;
        return a;
    }
};

TEST_P(ArticuloServiceTest, CountUpsertAndRead) {
    ArticuloService service;
    EXPECT_EQ(await(service.getCount(*m_sqlite, std::nullopt)), std::optional<qint64>(0));

    // A new article whose key is stored already replaces that row instead of adding another.
    const std::optional<Articulo> first = await(service.updateArticulo(article(QStringLiteral("A-1")), *m_sqlite));
    ASSERT_TRUE(first && first->id);
    Articulo renamed = article(QStringLiteral("A-1"));
    renamed.nombre = QStringLiteral("Nuevo nombre");
    const std::optional<Articulo> second = await(service.updateArticulo(renamed, *m_sqlite));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->id, first->id);
    EXPECT_EQ(await(service.getCount(*m_sqlite, std::nullopt)), std::optional<qint64>(1));
    const std::optional<Articulo> read = await(service.getLocalArticuloByClave(QStringLiteral("A-1"), *m_sqlite));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->nombre, QStringLiteral("Nuevo nombre"));

    // Partial-sync filter.
    Articulo parcial = article(QStringLiteral("A-2"));
    parcial.syncParcial = QStringLiteral("S");
    ASSERT_TRUE(await(service.updateArticulo(parcial, *m_sqlite)).has_value());
    // The filter value true counts only A-2, marked "S"; nullopt applies no filter and counts A-1
    // as well.
    EXPECT_EQ(await(service.getCount(*m_sqlite, true)), std::optional<qint64>(1));
    EXPECT_EQ(await(service.getCount(*m_sqlite, std::nullopt)), std::optional<qint64>(2));
}

TEST_P(ArticuloServiceTest, NoneForMissingKeysOtherBranchesDeletedRowsAndFailures) {
    QStringList printed;
    DebugOutput::setPrintSinkForTests([&](const QString &line) { printed << line; });
    ArticuloService service;
    Articulo sinClave = article(QString());
    // Assigning a null QString still leaves the optional engaged, so the reset is what makes the
    // key absent.
    sinClave.clave.reset();
    EXPECT_FALSE(await(service.updateArticulo(sinClave, *m_sqlite)).has_value());
    EXPECT_EQ(printed.size(), 1);

    // Saved through the DAO so that the rows exist whatever updateArticulo does; this one differs
    // from a visible row only by its branch.
    ASSERT_TRUE(await(m_sqlite->articuloDao().save(article(QStringLiteral("B-1"), kEmpresa, kSucursal + 1))));
    Articulo borrado = article(QStringLiteral("B-2"));
    borrado.eliminado = true;
    ASSERT_TRUE(await(m_sqlite->articuloDao().save(borrado)));
    EXPECT_FALSE(await(service.getLocalArticuloByClave(QStringLiteral("B-1"), *m_sqlite)).has_value());
    EXPECT_FALSE(await(service.getLocalArticuloByClave(QStringLiteral("B-2"), *m_sqlite)).has_value());
    // Two rows are stored, yet the count is 0: B-1 belongs to another branch and B-2 is marked
    // deleted.
    EXPECT_EQ(await(service.getCount(*m_sqlite, std::nullopt)), std::optional<qint64>(0));

    // A database that cannot be used: none, and the failure on the console only.
    await(m_sqlite->close());
    // Drops the line printed for the missing key, so the 2 expected below covers just the two
    // calls on the closed database.
    printed.clear();
    EXPECT_FALSE(await(service.getCount(*m_sqlite, std::nullopt)).has_value());
    EXPECT_FALSE(await(service.updateArticulo(article(QStringLiteral("C-1")), *m_sqlite)).has_value());
    EXPECT_EQ(printed.size(), 2);
    // The options are read from the closed object before the assignment destroys it, leaving the
    // fixture with a new database object.
    m_sqlite = std::make_unique<CorvaneErpBd>(m_sqlite->options());
}

// SQLite only, because the tests dereference m_sqlite directly.
INSTANTIATE_TEST_SUITE_P(Stores, ArticuloServiceTest, ::testing::Values(StoreKind::sqlite),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
