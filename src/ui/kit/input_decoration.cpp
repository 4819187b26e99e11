/*
 * Assembles the look of a text field from the caller's texts and icons and the theme's colours.
 * Widths, radius and paddings keep the defaults of the struct.
 */
#include "ui/kit/input_decoration.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/sys_text_styles.h"

namespace corvane {

InputDecoration InputDecorations::authInputDecoration(std::optional<QColor> color, const QString &hint,
                                                      const QString &label, const QString &message,
                                                      std::optional<OutlineIcon> prefix,
                                                      std::optional<OutlineIcon> suffix) {
    InputDecoration d;
    d.label = label;
    d.hint = hint;
    d.message = message;
    d.prefix = prefix;
    d.suffix = suffix;
    // The same colour serves both states, so focus shows only in the width, 1.5 against 1.2.
    d.enabledBorder = color.value_or(AppColors::fieldBorder);
    d.focusedBorder = color.value_or(AppColors::fieldBorder);
    d.errorBorder = AppColors::errorColor;
    d.fallbackBorder = QColor(Qt::black);
    d.labelStyle = SysTextStyles::input(12);
    d.hintStyle = SysTextStyles::input(12);
    d.errorStyle = styleText(AppColors::errorColor, std::nullopt, TextOverflow::ellipsis, 12, FontFamilies::regular);
    // Copied at the time of the call; a decoration built earlier keeps its old fill.
    d.fill = AppTheme::current().inputFill;
    return d;
}

} // namespace corvane
