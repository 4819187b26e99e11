/*
 * Reads the ERP's tags, categories, departments, cash registers, payment options, price lists and
 * agents over its graph interface. A plain list reader posts one document, has readGraph turn the
 * answer into a model and passes that model to m_conversor for the application's own type. Agents
 * differ: getAgents gathers them page by page from an endpoint of their own, and getClientes
 * converts the result. Nothing is caught here, so a failure while posting or reading ends the
 * operation and reaches whoever awaits it.
 */
#include "erp/api_velnor.h"

#include "core/log/app_logger.h"
#include "erp/models/agents_with_credit.h"
#include "erp/models/cash_register.h"
#include "erp/models/category.h"
#include "erp/models/department.h"
#include "erp/models/payment_options.h"
#include "erp/models/tag.h"
#include "erp/velnor_documents.h"
#include "records/json_read.h"

namespace corvane {

namespace {

// Reader for a single category, handed to readGraph by getCategoriaByUuid in place of a model's
// own fromJson. An answer without the member raises JsonReadError, so a missing category cannot
// pass as a blank one.
Category readCategoryAnswer(const Json &data) {
    const std::optional<Category> read = readObjectMember(data, {"category"}, Category::fromJson);
    if (!read)
        throw JsonReadError(QStringLiteral("La respuesta no trae la categoría ('category')"));
    return *read;
}

} // namespace

QCoro::Task<std::vector<Etiqueta>> APIVelnor::getEtiquetas() {
    const QUrl endpoint = graphUrl();
    const Json data = co_await postGraph(endpoint, VelnorDocuments::tagList());
    const TagList list = readGraph(endpoint, data, TagList::fromJson);
    co_return m_conversor->convertTags(list.tagList);
}

QCoro::Task<std::vector<Categoria>> APIVelnor::getCategorias() {
    const QUrl endpoint = graphUrl();
    const Json data = co_await postGraph(endpoint, VelnorDocuments::categoryList());
    const CategoryList list = readGraph(endpoint, data, CategoryList::fromJson);
    co_return m_conversor->convertCategories(list.categoryList);
}

QCoro::Task<Categoria> APIVelnor::getCategoriaByUuid(QString uuid) {
    const QUrl endpoint = graphUrl();
    const Json data =
        co_await postGraph(endpoint, VelnorDocuments::category(), VelnorDocuments::oneVariable("uuid", uuid));
    const Category category = readGraph(endpoint, data, readCategoryAnswer);
    co_return m_conversor->convertCategoria(category);
}

QCoro::Task<std::vector<Catalogo>> APIVelnor::getDepartaments() {
    const QUrl endpoint = graphUrl();
    const Json data = co_await postGraph(endpoint, VelnorDocuments::departmentList());
    const DepartmentList list = readGraph(endpoint, data, DepartmentList::fromJson);
    co_return m_conversor->convertDepartments(list.departmentList);
}

QCoro::Task<std::vector<CajaCobro>> APIVelnor::getCajasCobro() {
    const QUrl endpoint = graphUrl();
    const Json data = co_await postGraph(endpoint, VelnorDocuments::cashRegisters());
    const CashRegistersList list = readGraph(endpoint, data, CashRegistersList::fromJson);
    co_return m_conversor->convertCajasCobro(list.cashRegisters);
}

QCoro::Task<std::vector<FormaPago>> APIVelnor::getFormasPago() {
    const QUrl endpoint = graphUrl();
    const Json data = co_await postGraph(endpoint, VelnorDocuments::paymentOptions());
    const PaymentOptionsList list = readGraph(endpoint, data, PaymentOptionsList::fromJson);
    co_return m_conversor->convertFormasPago(list.paymentOptions);
}

QCoro::Task<std::vector<ListaPrecio>> APIVelnor::getListaDePrecios() {
    const QUrl endpoint = graphUrl();
    const Json data = co_await postGraph(endpoint, VelnorDocuments::priceLists());
    const PriceLists list = readGraph(endpoint, data, PriceLists::fromJson);
    co_return m_conversor->convertPricesToPrecios(list.priceLists);
}

QCoro::Task<std::vector<ClienteVM>> APIVelnor::getClientes() {
    const std::vector<Agent> agents = co_await getAgents();
    co_return m_conversor->convertAgent(agents);
}

// Reads the first page with its own document, then asks for further ones by offset until no more
// are announced, a page comes empty or kMaxAgentPages is reached. An exception on a later page
// loses the agents gathered so far, whereas the page limit and the empty page return them with a
// warning.
QCoro::Task<std::vector<Agent>> APIVelnor::getAgents() {
    const QUrl endpoint = apiUrl(VelnorEndpoints::kAgentGraphPath);
    const Json first = co_await postGraph(endpoint, VelnorDocuments::agentsFirstPage());
    const AgentsWithCreditRes firstPage = readGraph(endpoint, first, AgentsWithCreditRes::fromJson);
    std::vector<Agent> agents;
    if (firstPage.agentsWithCredit && firstPage.agentsWithCredit->elements)
        agents = *firstPage.agentsWithCredit->elements;
    // Only a hasNext equal to true leads on to further pages. An answer without agentsWithCredit
    // ends the reading with an empty list.
    if (!firstPage.agentsWithCredit || firstPage.agentsWithCredit->hasNext != true)
        co_return agents;

    co_await SLEEP();
    int pages = 1;
    while (true) {
        // The first page is already counted, so the limit covers all requests. With a limit of 3,
        // one first page and two further pages are read, and the warning appears only if the third
        // still announces more.
        if (pages >= kMaxAgentPages) {
            logWarning(QStringLiteral("Se alcanzó el límite de %1 páginas al leer los agentes del ERP; se usan los "
                                      "%2 agentes leídos hasta ahora")
                           .arg(kMaxAgentPages)
                           .arg(agents.size()),
                       QStringLiteral("APIVelnor"));
            break;
        }
        // The further pages ask from the number of agents already read.
        const Json variables{{"offset", std::to_string(agents.size())}};
        // If the first page brought 50 agents and the second 30, the offsets sent are "50" and
        // then "80", as text.
        const Json data = co_await postGraph(endpoint, VelnorDocuments::agentsNextPage(), variables);
        const AgentsWithCreditRes page = readGraph(endpoint, data, AgentsWithCreditRes::fromJson);
        ++pages;
        // Stays 0 both for a missing list and for an empty one, so the check below treats them
        // alike.
        size_t added = 0;
        if (page.agentsWithCredit && page.agentsWithCredit->elements) {
            added = page.agentsWithCredit->elements->size();
            agents.insert(agents.end(), page.agentsWithCredit->elements->begin(),
                          page.agentsWithCredit->elements->end());
        }
        co_await SLEEP();
        if (!page.agentsWithCredit || page.agentsWithCredit->hasNext != true)
            break;
        // With nothing added, the next offset would equal this one and the same request would be
        // repeated until the page limit.
        if (added == 0) {
            logWarning(QStringLiteral("El ERP anunció más agentes pero envió una página vacía; se usan los %1 "
                                      "agentes leídos")
                           .arg(agents.size()),
                       QStringLiteral("APIVelnor"));
            break;
        }
    }
    co_return agents;
}

} // namespace corvane
