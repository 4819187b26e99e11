/*
 * Fills in the colours, sizes and margins of an enabled and a disabled dropdown; painting happens
 * elsewhere. Both functions start from a default DropdownLook, so a field they leave alone, such
 * as hoverFill or menuHeight, keeps the value from the header.
 */
#include "ui/kit/dropdown_look.h"

#include "ui/theme/app_colors.h"

namespace corvane {

DropdownLook CustomDropdownStyle::decoration(const QColor &openFill, const QColor &textColor, const QColor &closedFill,
                                             std::optional<double> fontSize) {
    DropdownLook look;
    look.closedFill = closedFill;
    look.listFill = openFill;
    look.border = QColor(Qt::white);
    look.borderWidth = 1.2;
    look.focusedBorder = QColor(Qt::white);
    look.focusedBorderWidth = 1.2;
    look.radius = 10;
    look.listRadius = 10;
    look.textColor = textColor;
    look.hintColor = textColor;
    // One given size replaces three different defaults: 14 makes text, hint and error all 14,
    // while none gives 12, 11.5 and 12.5.
    look.fontSize = fontSize.value_or(12);
    look.hintFontSize = fontSize.value_or(11.5);
    look.errorFontSize = fontSize.value_or(12.5);
    look.padding = QMargins(15, 12, 15, 12);
    return look;
}

DropdownLook CustomDropdownStyle::disabledDecoration(const QColor &fill, std::optional<double> fontSize,
                                                     std::optional<QColor> textColor) {
    DropdownLook look;
    look.closedFill = fill;
    look.listFill = fill;
    look.border = QColor(Qt::transparent);
    look.focusedBorder = QColor(Qt::transparent);
    look.textColor = textColor.value_or(AppColors::grisPalido);
    // Copies the colour resolved just above, so this must stay after textColor is set.
    look.hintColor = look.textColor;
    look.fontSize = fontSize.value_or(12);
    look.hintFontSize = fontSize.value_or(11.5);
    look.errorFontSize = fontSize.value_or(12.5);
    look.blockedIcon = true;
    look.blockedIconColor = textColor.value_or(AppColors::grisPalido);
    look.padding = QMargins(15, 12, 15, 12);
    return look;
}

} // namespace corvane
