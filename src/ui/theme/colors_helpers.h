#pragma once

#include "core/constants/enums.h"
#include "ui/theme/color_family.h"

#include <QColor>
#include <QString>

namespace corvane {

// Colour decisions shared by the screens: message colours, status colours, readable text on
// a fill, and darker or lighter variants.
class ColorsHelpers {
public:
    // Background of a floating message of that kind.
    static QColor getColorNavbar(SnackBarType type);
    // Colour family of a status: "=", "P", "PENDIENTE" orange; "+", "T", "TERMINADA" green;
    // "-", "C", "CANCELADA" red; anything else grey. Case does not matter.
    static const ColorFamily &getConceptColor(const QString &status);
    // round(sqrt(0.299 R² + 0.587 G² + 0.114 B²)), alpha ignored.
    static int perceivedBrightness(const QColor &background);
    // White below 130 + bias, else black at 87 % opacity.
    static QColor contrastColor(const QColor &background, int bias);
    static QColor getForegroundColor(const QColor &background) { return contrastColor(background, 0); }
    // The colour with its HSL lightness lowered by `amount` (clamped to 0..1), alpha kept; a
    // negative amount lightens.
    static QColor darken(const QColor &color, double amount = 0.1);
    static QColor lighten(const QColor &color, double amount) { return darken(color, -amount); }
};

} // namespace corvane
