/*
 * Turns button options and a theme into a finished look without touching any widget. Colours come
 * first, then the input state, then which of label, icon and spinner appear, with the gaps derived
 * from those choices.
 */
#include "ui/kit/button_look.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/colors_helpers.h"

namespace corvane {

namespace {
constexpr QRgb kDefaultFill = 0xFF9AD92A;
constexpr double kPadVDefault = 8;
constexpr double kThemeIconSize = 20;
} // namespace

// Only pure white qualifies, either opaque or at one of three set alphas; white at another alpha,
// or a near-white such as 254, 255, 255, does not.
bool isWhitish(const QColor &color) {
    if (color.red() != 255 || color.green() != 255 || color.blue() != 255)
        return false;
    const int alpha = color.alpha();
    return alpha == 255 || alpha == AppColors::white(70).alpha() || alpha == AppColors::white(54).alpha() ||
           alpha == AppColors::white(30).alpha();
}

ButtonLook resolvePrimaryButton(const PrimaryButtonOptions &options, bool hasAction, const ThemeData &theme) {
    ButtonLook look;
    const bool dark = theme.dark;
    const QColor contrast = ColorsHelpers::contrastColor(options.backgroundColor.value_or(theme.cardColor), 80);

    // In the dark theme the fill gives way to transparency unless forced, and the outline below
    // carries the button's colour instead.
    look.fill = (dark && !options.forceColor) ? QColor(Qt::transparent)
                                              : options.backgroundColor.value_or(QColor::fromRgba(kDefaultFill));
    look.outline = options.colorBorder.value_or(options.backgroundColor.value_or(QColor::fromRgba(kDefaultFill)));
    look.outlineWidth = dark ? 2 : 0;

    const bool givenFillWhitish = options.backgroundColor && isWhitish(*options.backgroundColor);
    // In the dark theme white text overrides even a given text colour, except on a whitish fill,
    // where it would vanish.
    look.foreground = (dark && !givenFillWhitish) ? QColor(Qt::white) : options.colorText.value_or(contrast);
    look.spinnerColor = dark ? QColor(Qt::white) : contrast;

    look.pressable = options.enable && hasAction;
    look.opacity = look.pressable ? 1.0 : 0.6;
    look.absorbsInput = options.isLoading;
    // A compact button hides its label, so its text moves to the tooltip.
    look.tooltip = (options.compact && !options.text.isEmpty()) ? options.text : options.tooltip;

    const bool hasText = !options.text.isEmpty();
    look.showLabel = hasText && !options.compact;
    look.label = options.isLoading ? options.messageLoading : options.text;
    // A disabled button shows the block icon even if it had no icon or is loading. An enabled one
    // gives up its icon while loading.
    look.showIconSlot = (options.icon && !options.isLoading) || !options.enable;
    look.iconInSlot = options.enable ? options.icon.value_or(OutlineIcon::block) : OutlineIcon::block;
    look.iconSize = options.sizeIcon.value_or(kThemeIconSize);
    look.gapAfterIcon = look.showIconSlot && look.showLabel ? options.spaceBetween : 0;
    look.showSpinner = options.isLoading && hasText;
    // A compact button shows the spinner alone, so it needs no gap before a label.
    look.gapAfterSpinner = options.isLoading && hasText && !options.compact ? 10 : 0;

    look.labelStyle = styleText(std::nullopt, 14, TextOverflow::ellipsis, 13,
                                options.withTextBold ? FontFamilies::medium : FontFamilies::regular, 400);
    look.padHor = options.padHor;
    look.padVer = options.padVer.value_or(kPadVDefault);
    return look;
}

} // namespace corvane
