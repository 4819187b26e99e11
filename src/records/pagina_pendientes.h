#pragma once

#include "records/articulo_simple.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One page of the price-and-stock pushes that the platform has not accepted yet: per article,
// its stock rows (by warehouse) and price rows (by price list) still pending, each with the
// value stored now. Pages follow the article key; `siguiente` is the key to read on from, none
// after the last page (a page may hold no entry while later pages still do).
struct PaginaPendientes {
    std::vector<ArticuloSimple> articulos;
    std::optional<QString> siguiente;
};

} // namespace corvane
