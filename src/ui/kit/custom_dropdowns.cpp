/*
 * Supplies the two colour and size presets for the fixed-list dropdowns: one drawn from a theme,
 * the other derived from a single fill colour.
 */
#include "ui/kit/custom_dropdowns.h"

#include "ui/theme/colors_helpers.h"

namespace corvane {

// Takes the theme of the requested mode, not the current one, so either variant can be built at
// any time. Hint and entries share one colour and size, so an empty choice is told apart only by
// its text.
DropdownLook CustomDropdowns::customLook(bool dark) {
    const ThemeData theme = Themes::forMode(dark);
    DropdownLook look;
    look.floatingLabel = QStringLiteral("Registrado");
    look.closedFill = dark ? QColor::fromRgba(0xFF36343B) : theme.cardColor;
    look.listFill = theme.menuColor;
    look.border = QColor(Qt::white);
    look.borderWidth = 1.2;
    look.focusedBorder = theme.primary;
    look.focusedBorderWidth = 1.6;
    look.radius = 10;
    look.textColor = theme.textColor;
    look.hintColor = theme.textColor;
    look.fontSize = 12;
    look.hintFontSize = 12;
    look.arrowSize = 20;
    look.menuHeight = 220;
    look.padding = QMargins(15, 5, 10, 5);
    return look;
}

// Text and hover colours follow from the fill. The focused border is transparent too, so keyboard
// focus adds no visible outline.
DropdownLook CustomDropdowns::menuLook(const QColor &fill) {
    DropdownLook look;
    look.closedFill = fill;
    look.hoverFill = ColorsHelpers::darken(fill, 0.03);
    look.listFill = fill;
    look.border = QColor(Qt::transparent);
    look.focusedBorder = QColor(Qt::transparent);
    look.radius = 10;
    const QColor text = ColorsHelpers::getForegroundColor(fill);
    look.textColor = text;
    look.hintColor = text;
    look.fontSize = 12.5;
    look.hintFontSize = 12.5;
    look.arrowLift = 8;
    look.arrowSize = 18;
    look.menuHeight = 220;
    look.padding = QMargins(12, 0, 8, 0);
    return look;
}

} // namespace corvane
