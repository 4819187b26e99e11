/*
 * Exercises the ERP service against a local test server and checks the pair of error and result
 * that its operations hand back. The same operations are run without settings entries, with good
 * answers and with injected faults, so the shape of each pair can be compared. Other tests cover
 * how filter words become query variables, which rows count as credentials, and what happens when
 * the service is destroyed in the middle of a call.
 */
#include "core/settings/configuracion.h"
#include "core/settings/utils.h"
#include "erp/api_velnor_service.h"
#include "erp_test_fixture.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Adds two builders to the ERP fixture. The services made by service() start with the given token
// and no settings rows.
class VelnorService : public ErpTest {
protected:
    std::unique_ptr<ApiVelnorService> service(const QString &token) {
        return std::make_unique<ApiVelnorService>(settings(token), QList<Configuracion>{});
    }

    // Only the name is filled in, which is enough for withCredentials: the rows in its test have
    // empty values.
    static Configuracion row(const QString &name) {
        Configuracion c;
        c.nombre = name;
        return c;
    }
};

// The port number is read before the local server is destroyed on return, so the caller gets a
// port where nothing listens any more and a connection is refused.
quint16 closedPort() {
    LoopbackServer server;
    return server.port();
}

} // namespace

// Operations differ in how they say "no error": getEtiquetas leaves the error without a value,
// while getArticulos gives an empty text. Comparing the optional with QString() passes only when a
// text is present and empty, so the two forms are kept apart here.
TEST_F(VelnorService, WithoutEntriesEveryOperationAnswersAtOnce) {
    ApiVelnorService empty(QList<Config>{}, {});
    const auto tags = run(empty.getEtiquetas());
    EXPECT_FALSE(tags.error);
    EXPECT_TRUE(tags.result.empty());
    const auto articles = run(empty.getArticulos(25, 0));
    EXPECT_EQ(articles.error, QString());
    EXPECT_TRUE(articles.result.empty());
    const auto one = run(empty.getArticuloByClave(ErpFixture::kPlain));
    EXPECT_EQ(one.error, QString());
    EXPECT_FALSE(one.result);
    const auto category = run(empty.getCategoriaByClave(ErpFixture::kCategory));
    EXPECT_FALSE(category.error);
    EXPECT_FALSE(category.result);
    const auto byKeys = run(empty.getArticulosByClaves({ErpFixture::kPlain}));
    EXPECT_EQ(byKeys.error, QString());
    EXPECT_FALSE(byKeys.result);
    EXPECT_TRUE(consoleHas(QStringLiteral("Articulos Velnor: null")));
    // Dereferencing the error relies on this operation giving a text, as getArticulos does; a
    // length of 0 means no error.
    EXPECT_FALSE(run(empty.getDeleteArticulos(25, 0)).error->size());
    EXPECT_TRUE(run(empty.getClientes()).result.empty());
    // The answers above came without a single request to the server.
    EXPECT_TRUE(erp.server().requests().isEmpty());
}

TEST_F(VelnorService, SuccessPairs) {
    auto s = service(erp.issueToken());
    const auto tags = run(s->getEtiquetas());
    EXPECT_FALSE(tags.error); // none, never ""
    EXPECT_EQ(tags.result.size(), 2u);
    const auto articles = run(s->getArticulos(25, 0));
    ASSERT_TRUE(articles.error);
    EXPECT_TRUE(articles.error->isEmpty()); // "", never none
    EXPECT_EQ(articles.result.size(), 5u);
    const auto one = run(s->getArticuloByClave(ErpFixture::kPlain));
    EXPECT_FALSE(one.failed());
    ASSERT_TRUE(one.result);
    EXPECT_EQ(one.result->clave, ErpFixture::kPlain);
    const auto byKeys = run(s->getArticulosByClaves({ErpFixture::kPlain}));
    ASSERT_TRUE(byKeys.result);
    EXPECT_EQ(byKeys.result->size(), 1u);
    EXPECT_TRUE(consoleHas(QStringLiteral("Articulos Velnor: 1")));
    // The list of warehouses is empty on success too, so an empty result here is no sign of a
    // fault.
    const auto almacenes = run(s->getAlmacenes());
    EXPECT_FALSE(almacenes.error);
    EXPECT_TRUE(almacenes.result.empty());
    EXPECT_EQ(run(s->getDeleteArticulos(25, 0)).result.size(), 2u);
    EXPECT_EQ(run(s->getDepartments()).result.size(), 1u);
    EXPECT_EQ(run(s->getListasPrecio()).result.size(), 2u);
    EXPECT_EQ(run(s->getCajasCobro()).result.size(), 2u);
    EXPECT_EQ(run(s->getFormasPago()).result.size(), 2u);
    EXPECT_EQ(run(s->getClientes()).result.size(), 3u);
    EXPECT_EQ(run(s->getCategorias()).result.size(), 2u);
    EXPECT_EQ(run(s->getCategoriaByClave(ErpFixture::kCategory)).result->nombre, QStringLiteral("Bebidas"));
    EXPECT_EQ(run(s->getImagenesProducto(ErpFixture::kPlain)).size(), 2u);
    // Forgets the earlier calls, so that last() below can only be the call made next.
    erp.clearCalls();
    EXPECT_EQ(run(s->getArticulosTotal({Almacen{}}, 1)).result.size(), 0u); // page 1 of 100: past the fixture
    // Page 1 with 100 items per page starts at 1 x 100 = 100. The item count travels as a number
    // but the offset as text.
    EXPECT_EQ(erp.graphCalls().last().variables["items"], 100);
    EXPECT_EQ(erp.graphCalls().last().variables["offset"], "100");
}

TEST_F(VelnorService, FilterWords) {
    struct Case {
        ArticulosFilterWords words;
        qint64 stock;
        std::optional<bool> favorite;
        std::optional<bool> bulk;
        std::optional<double> maximum;
        std::optional<double> minimum;
        // Optional fields left empty mean that the word sets no such limit.
        std::optional<qint64> status;
    };
    // The arguments are the words for favourite, bulk, available and stock, in that order.
    const auto w = [](const char *fav, const char *bulk, const char *disp, const char *exist) {
        ArticulosFilterWords words;
        words.favoriteF = QString::fromUtf8(fav);
        words.granelF = QString::fromUtf8(bulk);
        words.disponibleF = QString::fromUtf8(disp);
        words.existenciasF = QString::fromUtf8(exist);
        return words;
    };
    const std::vector<Case> cases{
        {w("Todos", "Todos", "Todos", "Todos"), 1, {}, {}, {}, {}, {}},
        {w("Si", "No", "Todos", "Todos"), 1, true, false, {}, {}, {}},
        {w("Sí", "si", "Todos", "Todos"), 1, {}, {}, {}, {}, {}}, // only "Si" and "No", exactly
        {w("Todos", "Todos", "No", "Todos"), 3, {}, {}, 0.000001, {}, {}},
        {w("Todos", "Todos", "Si", "Todos"), 3, {}, {}, {}, 0.0, {}},
        {w("Todos", "Todos", "Negativa", "Todos"), 4, {}, {}, 0.0, {}, {}},
        {w("Todos", "Todos", "No", "Si"), 1, {}, {}, 0.000001, 0.0, {}},
        {w("Todos", "Todos", "Negativa", "No"), 1, {}, {}, 0.000001, {}, {}},
        {w("Todos", "No", "Si", "Conflicto"), 1, {}, false, {}, 0.0, 1},
        {w("Todos", "Todos", "Todos", "Negativa"), 2, {}, {}, 0.0, {}, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const ArticulosFilter f = ApiVelnorService::filterFromWords(c.words);
        EXPECT_EQ(f.stock, c.stock) << i;
        EXPECT_EQ(f.favorite, c.favorite) << i;
        EXPECT_EQ(f.bulk, c.bulk) << i;
        EXPECT_EQ(f.maximumStock, c.maximum) << i;
        EXPECT_EQ(f.minimumStock, c.minimum) << i;
        EXPECT_EQ(f.stockStatus, c.status) << i;
    }
    // The words reach the ERP as variables.
    auto s = service(erp.issueToken());
    run(s->getArticulos(25, 0, w("Todos", "No", "Si", "Conflicto")));
    const Json vars = erp.callsTo(QStringLiteral("productList")).last().variables;
    EXPECT_EQ(vars["bulk"], false);
    EXPECT_EQ(vars["stock"], 1);
    EXPECT_EQ(vars["minimumStock"], 0.0);
    EXPECT_EQ(vars["stockStatus"], 1);
    EXPECT_FALSE(vars.contains("favorite"));
}

TEST_F(VelnorService, EveryFaultReachesThePairWithItsKind) {
    // Set before any request starts, since the cases that never get an answer wait for the whole
    // limit.
    TimeLimits::setScaleForTests(0.001); // 300 s become 300 ms
    struct Case {
        const char *name;
        QString target;
        std::optional<ErpFault> fault; // none: connection refused
        ErpErrorKind kind;
        // True only when the ERP rejects the product query itself. The refused tax also has the
        // kind graphqlErrors, but it comes from a sub-query and so does not count as a refusal of
        // the article query.
        bool refusal;
    };
    const std::vector<Case> cases{
        {"time-out", QStringLiteral("products"), ErpFault::neverAnswer(), ErpErrorKind::timeout, false},
        {"refused", {}, std::nullopt, ErpErrorKind::transport, false},
        {"HTTP 500", QStringLiteral("products"), ErpFault::http(500), ErpErrorKind::httpStatus, false},
        {"GraphQL errors", QStringLiteral("products"), ErpFault::graphql({QStringLiteral("No existe el producto")}),
         ErpErrorKind::graphqlErrors, true},
        {"data null", QStringLiteral("products"), ErpFault::nullData(), ErpErrorKind::emptyData, false},
        {"not JSON", QStringLiteral("products"), ErpFault::malformed(), ErpErrorKind::badAnswer, false},
        {"wrong kind", QStringLiteral("products"), ErpFault::field(Json::array({Json{{"sku", 12}}})),
         ErpErrorKind::badAnswer, false},
        {"tax refused", QStringLiteral("tax"), ErpFault::graphql({QStringLiteral("Impuesto inválido")}),
         ErpErrorKind::graphqlErrors, false},
        {"tax time-out", QStringLiteral("tax"), ErpFault::neverAnswer(), ErpErrorKind::timeout, false},
    };
    for (const Case &c : cases) {
        // Each case must meet only its own fault, so the previous one is removed first.
        erp.clearFaults();
        std::unique_ptr<ApiVelnorService> s;
        if (c.fault) {
            erp.addFault(c.target, *c.fault);
            s = service(erp.issueToken());
        } else {
            VelnorEndpoints endpoints;
            // Only the API base is changed; the other endpoints keep their default values.
            endpoints.apiBase = QStringLiteral("http://127.0.0.1:%1/api/").arg(closedPort());
            s = std::make_unique<ApiVelnorService>(settings(erp.issueToken()), QList<Configuracion>{}, TokenSaver{},
                                                   endpoints);
        }
        // Reading one article asks for products and also for its tax, so this single call can meet
        // the faults of both targets.
        const auto article = run(s->getArticuloByClave(ErpFixture::kPlain));
        EXPECT_TRUE(article.failed()) << c.name;
        EXPECT_FALSE(article.result) << c.name;
        EXPECT_EQ(article.errorKind, c.kind) << c.name;
        EXPECT_EQ(article.erpRefusedQuery(), c.refusal) << c.name;
        EXPECT_EQ(article.subQuery, c.target == QLatin1String("tax")) << c.name;
    }
    // A list operation: (text, empty list).
    erp.clearFaults();
    erp.addFault(QStringLiteral("categoryList"), ErpFault::http(502));
    const auto list = run(service(erp.issueToken())->getCategorias());
    ASSERT_TRUE(list.failed());
    // A failed list operation still hands back a list, with nothing in it, whereas the failed
    // article above has no result at all.
    EXPECT_TRUE(list.result.empty());
    EXPECT_EQ(list.errorKind, ErpErrorKind::httpStatus);
}

TEST_F(VelnorService, CategoryWithoutDataAndImagesWithoutError) {
    auto s = service(erp.issueToken());
    erp.addFault(QStringLiteral("category"), ErpFault::nullData());
    const auto category = run(s->getCategoriaByClave(ErpFixture::kCategory));
    // The whole text is compared, including its "Exception: " prefix, so rewording the message
    // breaks this test.
    EXPECT_EQ(category.error, QStringLiteral("Exception: Respuesta GraphQL vacía (data == null)."));
    EXPECT_FALSE(category.result);
    erp.addFault(QStringLiteral("listImages"), ErpFault::http(500));
    // The images come back as a bare list with no error beside it: after an HTTP 500 the caller
    // sees the same empty list as for a product without images.
    EXPECT_TRUE(run(s->getImagenesProducto(ErpFixture::kPlain)).empty());
    // Images are asked even without settings entries (the client is still there).
    ApiVelnorService empty(QList<Config>{}, {});
    EXPECT_TRUE(run(empty.getImagenesProducto(ErpFixture::kPlain)).empty());
}

// Both rows are needed, and their names must match exactly. "email" and " EMAIL" are not accepted,
// although Utils::getValueByCfg would match either of them to EMAIL.
TEST_F(VelnorService, WithCredentialsLooksAtExactRowNames) {
    EXPECT_TRUE(ApiVelnorService(QList<Config>{}, {row(QStringLiteral("EMAIL")), row(QStringLiteral("PASSWORD"))})
                    .withCredentials());
    EXPECT_FALSE(ApiVelnorService(QList<Config>{}, {row(QStringLiteral("email")), row(QStringLiteral("PASSWORD"))})
                     .withCredentials());
    EXPECT_FALSE(ApiVelnorService(QList<Config>{}, {row(QStringLiteral("EMAIL"))}).withCredentials());
    EXPECT_FALSE(ApiVelnorService(QList<Config>{}, {row(QStringLiteral(" EMAIL")), row(QStringLiteral("PASSWORD"))})
                     .withCredentials());
}

TEST_F(VelnorService, TheOwnerMayDropTheFacadeWhileTheSaverRuns) {
    // The settings provider replaces its facade when the renewed token is saved.
    std::unique_ptr<ApiVelnorService> holder;
    QList<Config> saved;
    // The entries are taken by value and so live in the coroutine's own frame. The reset comes
    // last because it destroys the service that is awaiting this very task; nothing captured is
    // used after it.
    TokenSaver saver = [&holder, &saved](QList<Config> entries) -> QCoro::Task<void> {
        saved = entries;
        holder.reset();
        co_return;
    };
    holder = std::make_unique<ApiVelnorService>(settings(), QList<Configuracion>{}, saver);
    // Taken before the call, because holder is empty afterwards and the entries could no longer be
    // reached through it.
    const SharedConfigs configs = holder->configs();
    // settings() was given no token, so the call has to obtain one and run the saver before it can
    // finish. The operation must therefore keep alive whatever it still needs once the service is
    // gone.
    const auto result = run(holder->getEtiquetas());
    EXPECT_FALSE(holder);
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(result.result.size(), 2u);
    ASSERT_EQ(saved.size(), 1);
    // The renewed token reaches both the saver and the shared entries in memory, which is checked
    // on the next line.
    EXPECT_EQ(saved[0].value, erp.lastIssuedToken());
    EXPECT_EQ(Utils::getValueByCfg(*configs, QStringLiteral("ACCESS_TOKEN")), erp.lastIssuedToken());
}
