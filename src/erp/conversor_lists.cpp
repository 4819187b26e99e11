/*
 * Maps the ERP's reference lists to the program's records in memory, without a request. Each list
 * method walks its input in order and hands back a new list, and an empty input gives an empty
 * list. Where a record needs a company or branch, it comes from the first settings entry, with 0
 * standing in when there is none.
 */
#include "erp/conversor.h"

namespace corvane {

std::vector<Etiqueta> Conversor::convertTags(const std::optional<std::vector<Tag>> &tags) const {
    std::vector<Etiqueta> out;
    // An absent tag list is treated like an empty one, and missing texts inside a tag become empty
    // strings.
    if (!tags)
        return out;
    out.reserve(tags->size());
    for (const Tag &tag : *tags) {
        Etiqueta e;
        e.claveEtiqueta = tag.uuid.value_or(QString());
        e.nombre = tag.name.value_or(QString());
        e.sucursalId = firstSucursalId().value_or(0);
        e.padre = tag.categoryName.value_or(QString());
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<Categoria> Conversor::convertCategories(const std::vector<Category> &categories) const {
    std::vector<Categoria> out;
    out.reserve(categories.size());
    for (const Category &category : categories)
        out.push_back(convertCategoria(category));
    return out;
}

Categoria Conversor::convertCategoria(const Category &category) const {
    Categoria c;
    c.claveCategoria = category.uuid;
    c.nombre = category.name;
    c.sucursalId = firstSucursalId().value_or(0);
    return c;
}

std::vector<Catalogo> Conversor::convertDepartments(const std::vector<Department> &departments) const {
    std::vector<Catalogo> out;
    out.reserve(departments.size());
    for (const Department &department : departments)
        out.push_back(Catalogo{department.uuid, department.name});
    return out;
}

std::vector<CajaCobro> Conversor::convertCajasCobro(const std::vector<CashRegisters> &registers) const {
    std::vector<CajaCobro> out;
    out.reserve(registers.size());
    for (const CashRegisters &r : registers)
        out.push_back(CajaCobro{r.uuid, r.name});
    return out;
}

// Options whose SAT key is not in the table are dropped, so the result can be shorter than the
// input.
std::vector<FormaPago> Conversor::convertFormasPago(const std::vector<PaymentOptions> &options) const {
    std::vector<FormaPago> out;
    for (const PaymentOptions &option : options)
        if (std::optional<FormaPago> forma = convertFormaPago(option))
            out.push_back(std::move(*forma));
    return out;
}

// The first table row with the option's SAT key wins. Key and name come from that row and only the
// status from the option: status 1 gives "A", any other value "I". No match gives none.
std::optional<FormaPago> Conversor::convertFormaPago(const PaymentOptions &option) const {
    for (const FormaPagoSat &row : m_formasPagoSat) {
        if (row.claveSat != option.claveSat)
            continue;
        FormaPago f;
        f.claveSAT = row.claveSat;
        f.clave = row.claveVelnor;
        f.nombre = row.nombre;
        f.estatus = option.status == 1 ? QStringLiteral("A") : QStringLiteral("I");
        return f;
    }
    return std::nullopt;
}

std::vector<ListaPrecio> Conversor::convertPricesToPrecios(const std::vector<PriceList> &lists) const {
    std::vector<ListaPrecio> out;
    out.reserve(lists.size());
    for (const PriceList &list : lists)
        out.push_back(convertPriceToPrecio(list));
    return out;
}

ListaPrecio Conversor::convertPriceToPrecio(const PriceList &list) const {
    ListaPrecio l;
    l.clave = list.uuid;
    l.nombre = list.name;
    l.esPrincipal = list.predetermined;
    l.empresaId = firstEmpresaId().value_or(0);
    l.sucursalId = firstSucursalId().value_or(0);
    return l;
}

std::vector<ClienteVM> Conversor::convertAgent(const std::vector<Agent> &agents) const {
    std::vector<ClienteVM> out;
    out.reserve(agents.size());
    for (const Agent &agent : agents) {
        ClienteVM c;
        c.empresaId = firstEmpresaId().value_or(0);
        c.sucursalId = firstSucursalId().value_or(0);
        c.claveCliente = agent.key;
        c.noCliente = agent.uuid;
        c.nombre = agent.name;
        c.alias = agent.alias;
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace corvane
