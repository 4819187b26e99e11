#pragma once

#include <QtGlobal>

namespace corvane {

// The page state of a list view.
struct PaginatedList {
    PaginatedList(qint64 pagina, qint64 tamanioPagina)
        : pagina(pagina)
        , tamanioPagina(tamanioPagina) {}

    // The current page.
    qint64 pagina;
    // Rows per page.
    qint64 tamanioPagina;

    // The next page with the same page size.
    PaginatedList nextPage() const { return {pagina + 1, tamanioPagina}; }
};

} // namespace corvane
