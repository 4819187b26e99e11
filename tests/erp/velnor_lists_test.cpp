/*
 * Checks the list calls of APIVelnor, from tags and categories to payment options and customers,
 * against the fixture's ERP. One test reads the lists as they come, one feeds answers of the wrong
 * shape through field faults, and the last two follow the paging of agents. A client is made, a
 * call is awaited with run or attempt, and the result is compared along with the queries recorded
 * by erp.
 */
#include "erp/api_velnor.h"
#include "erp_test_fixture.h"

#include <QElapsedTimer>

using namespace corvane;
using namespace corvane::test;

namespace {

class VelnorLists : public ErpTest {};

} // namespace

// Goes through the lists with one client and no clearing, so graphCalls().last() is valid only
// straight after the call it belongs to.
TEST_F(VelnorLists, EveryListFromTheFixture) {
    auto api = client();
    const std::vector<Etiqueta> tags = run(api->getEtiquetas());
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].claveEtiqueta, QStringLiteral("tg-1"));
    EXPECT_EQ(tags[0].nombre, QStringLiteral("Navidad"));
    EXPECT_EQ(tags[0].padre, QStringLiteral("Temporada"));
    EXPECT_EQ(tags[0].sucursalId, kSucursal);
    // A tag without a parent gets an empty text, not an error.
    EXPECT_EQ(tags[1].padre, QString());

    const std::vector<Categoria> categorias = run(api->getCategorias());
    ASSERT_EQ(categorias.size(), 2u);
    EXPECT_EQ(categorias[0].claveCategoria, ErpFixture::kCategory);
    EXPECT_EQ(categorias[0].nombre, QStringLiteral("Bebidas"));
    EXPECT_EQ(categorias[0].sucursalId, kSucursal);

    const Categoria one = run(api->getCategoriaByUuid(ErpFixture::kCategory));
    EXPECT_EQ(one.nombre, QStringLiteral("Bebidas"));
    EXPECT_EQ(erp.graphCalls().last().declarations(), QStringList{QStringLiteral("$uuid: UUID!")});

    const std::vector<Catalogo> departamentos = run(api->getDepartaments());
    ASSERT_EQ(departamentos.size(), 1u);
    EXPECT_EQ(departamentos[0].id, ErpFixture::kDepartment);
    EXPECT_EQ(departamentos[0].nombre, QStringLiteral("Abarrotes"));

    const std::vector<CajaCobro> cajas = run(api->getCajasCobro());
    ASSERT_EQ(cajas.size(), 2u); // the disabled register too
    EXPECT_EQ(cajas[1].id, QStringLiteral("cr-2"));
    EXPECT_EQ(cajas[1].nombre, QStringLiteral("Caja vieja"));

    const std::vector<FormaPago> formas = run(api->getFormasPago());
    ASSERT_EQ(formas.size(), 2u); // "99" and "" are not in the SAT table
    EXPECT_EQ(formas[0].clave, QStringLiteral("CASH"));
    // An option with status "I" stays in the list; the status is passed on for the caller to act
    // on.
    EXPECT_EQ(formas[1].estatus, QStringLiteral("I"));

    const std::vector<ListaPrecio> listas = run(api->getListaDePrecios());
    ASSERT_EQ(listas.size(), 2u);
    EXPECT_EQ(listas[0].esPrincipal, true);
    EXPECT_EQ(listas[1].esPrincipal, false);
    EXPECT_EQ(listas[0].empresaId, kEmpresa);

    // Customers are read from the agents query: a single page suffices for three of them, hence
    // one call. It goes to the agent service's own path.
    const std::vector<ClienteVM> clientes = run(api->getClientes());
    ASSERT_EQ(clientes.size(), 3u);
    EXPECT_EQ(clientes[0].claveCliente, QStringLiteral("AG-1"));
    EXPECT_EQ(clientes[0].nombre, QStringLiteral("Agente 1"));
    EXPECT_EQ(clientes[0].alias, QStringLiteral("Alias 1"));
    EXPECT_EQ(clientes[0].empresaId, kEmpresa);
    EXPECT_EQ(erp.callsTo(QStringLiteral("agentsWithCredit")).size(), 1);
    EXPECT_EQ(erp.graphCalls().last().path, QStringLiteral("/api/agent/v1/catalogue/graphToSpecification"));
}

// The lists differ in how they take a wrong shape. An object in place of the array gives an empty
// tag list but fails the category list, and a tag entry lacking its expected fields fails the
// whole call instead of being skipped.
TEST_F(VelnorLists, StrictReadersFailTheQuery) {
    auto api = client();
    // times(1) uses this fault up on one answer, so the later tagList fault is the one that meets
    // the second tag call.
    erp.addFault(QStringLiteral("tagList"), ErpFault::field(Json::object()).times(1));
    EXPECT_TRUE(run(api->getEtiquetas()).empty()); // a tag list that is no array: empty
    erp.addFault(QStringLiteral("categoryList"), ErpFault::field(Json::object()));
    EXPECT_TRUE(attempt(api->getCategorias()).error);
    erp.addFault(QStringLiteral("paymentOptions"), ErpFault::field("x"));
    EXPECT_TRUE(attempt(api->getFormasPago()).error);
    erp.addFault(QStringLiteral("tagList"), ErpFault::field(Json::array({Json{{"usageCount", 3}}})));
    EXPECT_TRUE(attempt(api->getEtiquetas()).error);
    // A category the ERP does not know.
    const auto unknown = attempt(api->getCategoriaByUuid(QStringLiteral("ca700000-0000-4000-8000-0000000000ff")));
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(unknown.error->kind(), ErpErrorKind::badAnswer);
}

// The first page asks for 100 agents and the following ones for 20, so 145 agents take four
// queries. The offset is the number already received: 100, 120, 140.
TEST_F(VelnorLists, AgentPagesFollowUntilTheLastOneSecondApart) {
    erp.fixture().agents = ErpFixture::makeAgents(145); // 100 + 20 + 20 + 5
    Pauses::setScaleForTests(0.01);                     // 1 s becomes 10 ms
    auto api = client();
    QElapsedTimer timer;
    timer.start();
    const std::vector<Agent> agents = run(api->getAgents());
    EXPECT_GE(timer.elapsed(), 40); // one pause after the first page and after each further one
    ASSERT_EQ(agents.size(), 145u);
    // The last key together with the count shows that pages are appended in order, with none lost
    // or read twice.
    EXPECT_EQ(agents.back().key, QStringLiteral("AG-145"));
    const QList<GraphCall> calls = erp.callsTo(QStringLiteral("agentsWithCredit"));
    ASSERT_EQ(calls.size(), 4);
    // The first query has its size written into the document and no variables; only the following
    // ones declare an offset.
    EXPECT_TRUE(calls[0].variables.empty());
    EXPECT_TRUE(calls[0].document.contains(QStringLiteral("agentsWithCredit(type: 1, status: 1, size: 100)")));
    EXPECT_EQ(calls[1].declarations(), QStringList{QStringLiteral("$offset: String!")});
    EXPECT_TRUE(calls[1].document.contains(QStringLiteral("size: 20, offset: $offset")));
    EXPECT_EQ(calls[1].variables["offset"], "100");
    EXPECT_EQ(calls[2].variables["offset"], "120");
    EXPECT_EQ(calls[3].variables["offset"], "140");
}

// Paging relies on the ERP's hasNext, so two stops keep a wrong answer from looping: a limit on
// pages, and a page without elements.
TEST_F(VelnorLists, AgentPagingIsBounded) {
    // An ERP that always announces more.
    int served = 0;
    // The handler holds a reference to served, so it must not be called after the test body ends.
    erp.onField(QStringLiteral("agentsWithCredit"), [&served](const GraphCall &) {
        ++served;
        return Json{{"hasNext", true}, {"offset", "0"}, {"elements", ErpFixture::makeAgents(1)}};
    });
    auto api = client();
    const std::vector<Agent> agents = run(api->getAgents());
    EXPECT_EQ(served, APIVelnor::kMaxAgentPages);
    // One agent per page makes the agent count equal the page count: the agents gathered up to the
    // limit are returned, not discarded.
    EXPECT_EQ(agents.size(), size_t(APIVelnor::kMaxAgentPages));
    bool logged = false;
    // Reaching the limit is not an error for the caller, so the warning in the log is the only
    // sign that the list may be cut short.
    for (const LogEntry &e : AppLogger::instance().history())
        logged =
            logged || (e.level == LogLevel::warning && e.message.contains(QStringLiteral("límite de 500 páginas")));
    EXPECT_TRUE(logged);

    // A page that announces more but brings nothing ends the paging too.
    served = 0;
    erp.onField(QStringLiteral("agentsWithCredit"), [&served](const GraphCall &call) {
        ++served;
        // Only queries after the first carry an offset. The first answer brings two agents and the
        // second none, so the paging stops after two queries despite hasNext.
        return Json{{"hasNext", true},
                    {"elements", call.variables.contains("offset") ? Json::array() : ErpFixture::makeAgents(2)}};
    });
    EXPECT_EQ(run(api->getAgents()).size(), 2u);
    EXPECT_EQ(served, 2);
}
