#pragma once

#include "records/caja_cobro.h"
#include "records/catalogo.h"
#include "records/categoria.h"
#include "records/cliente_vm.h"
#include "records/forma_pago.h"
#include "records/lista_precio.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// Turns the ERP pick lists into selection items (`Catalogo`) for the settings screens and
// the article filter. (The settings-row helpers of the same family are `Utils` in core.)
class RecordUtils {
public:
    // One item per element, in order, with the id and name that the two functions give.
    template <typename T, typename IdFn, typename NameFn>
    static std::vector<Catalogo> convertToCatalog(const std::vector<T> &items, IdFn &&id, NameFn &&name) {
        std::vector<Catalogo> out;
        out.reserve(items.size());
        for (const T &item : items)
            out.push_back(Catalogo{std::optional<QString>(id(item)), std::optional<QString>(name(item))});
        return out;
    }

    // An absent list gives an empty list.
    template <typename T, typename IdFn, typename NameFn>
    static std::vector<Catalogo> convertToCatalog(const std::optional<std::vector<T>> &items, IdFn &&id,
                                                  NameFn &&name) {
        if (!items)
            return {};
        return convertToCatalog(*items, id, name);
    }

    // Cash registers: id = `id`, name = `nombre`.
    static std::vector<Catalogo> convertCajaCobro(const std::vector<CajaCobro> &items);
    // ERP customers and agents: id = `noCliente`, name = `nombre`.
    static std::vector<Catalogo> convertClienteVM(const std::vector<ClienteVM> &items);
    // Payment forms: id = `clave`, name = `nombre`.
    static std::vector<Catalogo> convertFormaPago(const std::vector<FormaPago> &items);
    // Price lists: id = `clave`, name = `nombre`.
    static std::vector<Catalogo> convertListaPrecio(const std::vector<ListaPrecio> &items);
    // Categories: id = `claveCategoria`, name = `nombre`, each the empty text when absent.
    static std::vector<Catalogo> convertCategoria(const std::vector<Categoria> &items);
};

} // namespace corvane
