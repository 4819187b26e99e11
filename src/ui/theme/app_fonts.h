#pragma once

#include <QStringList>

namespace corvane {

// Registers the three bundled cuts of the typeface (resource ":/fonts") under the family
// names "poppins_regular", "poppins_medium" and "poppins_bold".
class AppFonts {
public:
    // Idempotent; answers the families that could not be registered (empty on success). A
    // missing cut is logged and the toolkit's default font stands in for it.
    static QStringList registerFonts();
};

} // namespace corvane
