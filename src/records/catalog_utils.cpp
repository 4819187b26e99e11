/*
 * Each converter hands the shared template two small functions, one picking the id and one the
 * name, and gets back one `Catalogo` per source element. Nothing is filtered or merged, so
 * repeated ids stay repeated.
 */
#include "records/catalog_utils.h"

namespace corvane {

std::vector<Catalogo> RecordUtils::convertCajaCobro(const std::vector<CajaCobro> &items) {
    return convertToCatalog(
        items, [](const CajaCobro &c) { return c.id; }, [](const CajaCobro &c) { return c.nombre; });
}

// The record also has a `claveCliente`, which is not used here; a chosen item must be matched back
// by `noCliente`.
std::vector<Catalogo> RecordUtils::convertClienteVM(const std::vector<ClienteVM> &items) {
    return convertToCatalog(
        items, [](const ClienteVM &c) { return c.noCliente; }, [](const ClienteVM &c) { return c.nombre; });
}

std::vector<Catalogo> RecordUtils::convertFormaPago(const std::vector<FormaPago> &items) {
    return convertToCatalog(
        items, [](const FormaPago &f) { return f.clave; }, [](const FormaPago &f) { return f.nombre; });
}

std::vector<Catalogo> RecordUtils::convertListaPrecio(const std::vector<ListaPrecio> &items) {
    return convertToCatalog(
        items, [](const ListaPrecio &l) { return l.clave; }, [](const ListaPrecio &l) { return l.nombre; });
}

// The source members are optional, but the template wraps whatever it gets, so an absent key
// reaches the item as a present, empty id.
std::vector<Catalogo> RecordUtils::convertCategoria(const std::vector<Categoria> &items) {
    return convertToCatalog(
        items, [](const Categoria &c) { return c.claveCategoria.value_or(QString()); },
        [](const Categoria &c) { return c.nombre.value_or(QString()); });
}

} // namespace corvane
