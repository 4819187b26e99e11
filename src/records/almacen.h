#pragma once

namespace corvane {

// A warehouse pick-list item. The ERP facade's warehouse list is always empty, so no part of
// the program reads, writes or fills one; the type only names that list's elements.
struct Almacen {};

} // namespace corvane
