#include "art_sync_fixture.h"

namespace corvane::test {
namespace {

class ArtSyncStepsTest : public ArtSyncTest {
protected:
    static ImpuestoArticulo tax(const QString &clave, std::optional<qint64> id = std::nullopt,
                                std::optional<qint64> tipo = std::nullopt,
                                std::optional<QString> factor = std::nullopt) {
        ImpuestoArticulo t;
        t.clave = clave;
        t.id = id;
        t.tipoImpuestosId = tipo;
        t.tipoFactor = factor;
        return t;
    }
    static Imagen image(const QString &url, std::optional<qint64> id = std::nullopt) {
        Imagen i;
        i.urlImagen = url;
        i.id = id;
        return i;
    }
    // A twin the platform holds (so that it can be updated).
    Articulo twin(const QString &clave) {
        const Json stored = platform.putArticulo(Json{{"clave", clave.toStdString()}, {"nombre", "Gemelo"}});
        Articulo t;
        t.id = stored.value("id", qint64(0));
        t.clave = clave;
        t.nombre = QStringLiteral("Gemelo");
        return t;
    }
};

// Taxes: an ERP tax the twin lacks is created with the twin's id and no type; one the twin
// holds with an id is left alone; one it holds without id carries the twin's type and factor.
// Nothing else differs, so the twin itself is not saved.
TEST_P(ArtSyncStepsTest, TaxesOfTheTwin) {
    Steps s = makeSteps();
    Articulo t = twin(QStringLiteral("K-1"));
    t.impuestosArticulos = std::vector<ImpuestoArticulo>{
        tax(QStringLiteral("002"), 50, 1), tax(QStringLiteral("003"), std::nullopt, 2, QStringLiteral("Tasa"))};
    Articulo a;
    a.clave = QStringLiteral("K-1");
    Articulo e = a;
    e.impuestosArticulos = std::vector<ImpuestoArticulo>{tax(QStringLiteral("001")), tax(QStringLiteral("002")),
                                                         tax(QStringLiteral("003"))};
    platform.clearRequests();
    EXPECT_TRUE(await(s.steps->syncChangesArticulos(a, e, t, {}, {})));
    const QList<RecordedRequest> posted = platformRequests("POST", "/ImpuestosArticulos");
    ASSERT_EQ(posted.size(), 2);
    const Json first = posted[0].json();
    EXPECT_EQ(str(first["clave"]), QStringLiteral("001"));
    EXPECT_EQ(first.value("articulo_Id", qint64(0)), *t.id);
    EXPECT_FALSE(first.contains("tipo_Impuestos_Id"));
    const Json second = posted[1].json();
    EXPECT_EQ(str(second["clave"]), QStringLiteral("003"));
    EXPECT_EQ(second.value("tipo_Impuestos_Id", 0), 2);
    EXPECT_EQ(str(second["tipo_Factor"]), QStringLiteral("Tasa"));
    EXPECT_TRUE(platformRequests("PUT", "/Articulos").isEmpty());
}

// Images and category: only what the twin lacks is added, and the twin is saved once; a twin in
// line is not saved.
TEST_P(ArtSyncStepsTest, ImagesAndCategory) {
    Steps s = makeSteps();
    Articulo t = twin(QStringLiteral("K-2"));
    t.imagenes = std::vector<Imagen>{image(QStringLiteral("https://img/a.png"), 9)};
    Articulo a;
    a.clave = QStringLiteral("K-2");
    Articulo e = a;
    e.imagenes =
        std::vector<Imagen>{image(QStringLiteral("https://img/a.png")), image(QStringLiteral("https://img/b.png"))};
    e.claveCategoria = QStringLiteral("cat-1");
    Categoria cat;
    cat.id = 77;
    cat.claveCategoria = QStringLiteral("cat-1");
    Categoria other;
    other.id = 78;
    other.claveCategoria = QStringLiteral("cat-2");
    const std::vector<Categoria> categorias{other, cat};

    platform.clearRequests();
    EXPECT_TRUE(await(s.steps->syncChangesArticulos(a, e, t, categorias, {})));
    const QList<RecordedRequest> saves = platformRequests("PUT", "/Articulos");
    ASSERT_EQ(saves.size(), 1);
    const Json body = saves.front().json();
    ASSERT_EQ(body["imagenes"].size(), 2u);
    EXPECT_EQ(body["imagenes"][0].value("id", 0), 9);
    EXPECT_EQ(str(body["imagenes"][1]["urlImagen"]), QStringLiteral("https://img/b.png"));
    ASSERT_EQ(body["categorias"].size(), 1u);
    EXPECT_EQ(body["categorias"][0].value("id", 0), 77);

    // In line: every image held with an id, the category held.
    t.imagenes = std::vector<Imagen>{image(QStringLiteral("https://img/a.png"), 9),
                                     image(QStringLiteral("https://img/b.png"), 10)};
    t.categorias = std::vector<Categoria>{cat};
    platform.clearRequests();
    EXPECT_TRUE(await(s.steps->syncChangesArticulos(a, e, t, categorias, {})));
    EXPECT_TRUE(platformRequests("PUT", "/Articulos").isEmpty());

    // Without a twin nothing is sent.
    EXPECT_FALSE(await(s.steps->syncChangesArticulos(a, e, std::nullopt, categorias, {})));
    EXPECT_TRUE(logged(QStringLiteral("PARÁMETROS NO VÁLIDOS PARA syncChangesArticulos")));
}

// Deleted articles: an empty list makes no call; a row already marked deleted is counted without
// a platform call; a given twin is deleted by its id (0 without one) without a look-up; an
// article the platform does not know is left alone.
TEST_P(ArtSyncStepsTest, DeleteArticulos) {
    Steps s = makeSteps();
    EXPECT_EQ(await(s.steps->deleteArticulos({})), 0);
    EXPECT_TRUE(platform.requests().isEmpty());

    Articulo marked;
    marked.clave = QStringLiteral("D-1");
    marked.nombre = QStringLiteral("Ya borrado");
    marked.claveCategoria = QStringLiteral("cat");
    marked.sku = QStringLiteral("D-1");
    marked.empresaApiId = kEmpresa;
    marked.sucursalApiId = kSucursal;
    marked.eliminado = true;
    ASSERT_TRUE(await(m_sqlite->articuloDao().save(marked)).has_value());

    Articulo unknown;
    unknown.clave = QStringLiteral("D-2");
    unknown.nombre = QStringLiteral("Desconocido");
    EXPECT_EQ(await(s.steps->deleteArticulos({marked, unknown})), 1);
    EXPECT_EQ(platformCalls(), QStringList{QStringLiteral("GET /Articulos")}); // only the unknown one's look-up
    EXPECT_FALSE(localArticulo(QStringLiteral("D-2"), true).has_value());

    Articulo t = twin(QStringLiteral("D-3"));
    Articulo gone;
    gone.clave = QStringLiteral("D-3");
    gone.nombre = QStringLiteral("Retirado");
    gone.sku = QStringLiteral("D-3");
    gone.claveCategoria = QStringLiteral("cat");
    platform.clearRequests();
    EXPECT_EQ(await(s.steps->deleteArticulos({gone}, std::vector<Articulo>{t})), 1);
    EXPECT_EQ(platformCalls(), QStringList{QStringLiteral("DELETE /Articulos")});
    EXPECT_EQ(platformRequests("DELETE", "/Articulos").front().query.queryItemValue(QStringLiteral("articulo_id")),
              QString::number(*t.id));
    EXPECT_TRUE(localArticulo(QStringLiteral("D-3"), true).has_value()); // a new row, already marked

    // A refusal of the platform: logged under both keys, nothing marked, not counted.
    Articulo t4 = twin(QStringLiteral("D-4"));
    Articulo refused = gone;
    refused.clave = QStringLiteral("D-4");
    platform.fail("DELETE", QStringLiteral("/Articulos"), PlatformFault::status(500, Json{{"message", "falla"}}), 1);
    EXPECT_EQ(await(s.steps->deleteArticulos({refused}, std::vector<Articulo>{t4})), 0);
    EXPECT_EQ(messagesUnder(QStringLiteral("D-4")).size(), 1);
    EXPECT_TRUE(
        messagesUnder(QStringLiteral("D-4")).front().startsWith(QStringLiteral("Error al eliminar artículos: ")));
    EXPECT_FALSE(localArticulo(QStringLiteral("D-4"), true).has_value());
}

INSTANTIATE_TEST_SUITE_P(Stores, ArtSyncStepsTest, ::testing::Values(StoreKind::sqlite),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
