/*
 * Turns small option structs into finished KitButton objects in the kit's styles. The secondary
 * and filter styles only fill in a PrimaryButtonOptions and pass it to buttonPrimary(), where
 * resolvePrimaryButton() decides the final look. The round floating button and the square icon
 * card skip that step and fill a ButtonLook directly. The option and look functions take the theme
 * as an argument, while the factories pass in the current one.
 */
#include "ui/kit/buttons.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/colors_helpers.h"

namespace corvane {

KitButton *Buttons::buttonPrimary(Action onPressed, const PrimaryButtonOptions &options) {
    // Read before the action is moved: the order in which the constructor arguments below are
    // evaluated is not fixed, so testing onPressed there could see an emptied function.
    const bool hasAction = onPressed != nullptr;
    // The look learns whether an action was given even when the button is disabled, while the
    // button itself then receives an empty action.
    return new KitButton(resolvePrimaryButton(options, hasAction, AppTheme::current()),
                         options.enable ? std::move(onPressed) : Action());
}

// The theme decides which colour drives the border. With a red background and a blue foreground,
// the dark theme gives white text and a red border and ignores the blue; the light theme gives
// blue text and a blue border.
PrimaryButtonOptions Buttons::secondaryOptions(const SecondaryButtonOptions &o, const ThemeData &theme) {
    PrimaryButtonOptions p;
    p.text = o.text;
    p.icon = o.icon;
    p.enable = o.enable;
    p.isLoading = o.isLoading;
    p.withTextBold = false;
    p.backgroundColor = o.backgroudColor.value_or(theme.scaffoldBackground);
    p.colorText = theme.dark ? QColor(Qt::white) : o.foregroundColor.value_or(theme.iconColor);
    p.colorBorder =
        theme.dark ? o.backgroudColor.value_or(theme.iconColor) : o.foregroundColor.value_or(theme.iconColor);
    return p;
}

KitButton *Buttons::buttonSecundary(Action onPressed, const SecondaryButtonOptions &options) {
    return buttonPrimary(std::move(onPressed), secondaryOptions(options, AppTheme::current()));
}

// isActive switches the weight and all three colours together, with a separate set for each theme.
// An inactive filter in the dark theme has a transparent fill, so whatever lies behind it shows
// through.
PrimaryButtonOptions Buttons::filter1Options(const FilterButtonOptions &o, const ThemeData &theme) {
    PrimaryButtonOptions p;
    p.text = o.text;
    p.icon = o.icon;
    p.isLoading = o.isLoading;
    p.forceColor = true;
    p.enable = true;
    p.spaceBetween = 8;
    // An explicit 0 differs from leaving padVer empty, which would mean Buttons::padVDefault, that
    // is 8.
    p.padVer = 0;
    p.sizeIcon = 20;
    p.withTextBold = o.isActive;
    if (!theme.dark) {
        p.backgroundColor = o.isActive ? AppColors::black(87) : QColor(Qt::white);
        p.colorText = o.isActive ? QColor(Qt::white) : AppColors::black(54);
        p.colorBorder = o.isActive ? QColor(Qt::white) : AppColors::black(54);
    } else {
        p.backgroundColor = o.isActive ? QColor(Qt::white) : QColor(Qt::transparent);
        p.colorText = o.isActive ? AppColors::black(54) : AppColors::white(54);
        p.colorBorder = o.isActive ? QColor(Qt::white) : AppColors::white(30);
    }
    return p;
}

KitButton *Buttons::filterButton1(Action onPressed, const FilterButtonOptions &options) {
    return buttonPrimary(std::move(onPressed), filter1Options(options, AppTheme::current()));
}

// A selected filter has a border of the same colour as its fill, so no separate outline shows; an
// unselected one takes the page background and is set apart by its grey border.
PrimaryButtonOptions Buttons::filter2Options(const QString &option, bool selected, const ThemeData &theme) {
    PrimaryButtonOptions p;
    p.text = option;
    p.padVer = 0;
    if (selected) {
        p.backgroundColor = AppColors::buttonFocus;
        // The label is a darker shade of the fill itself, which keeps both in one hue.
        p.colorText = ColorsHelpers::darken(AppColors::buttonFocus, 0.3);
        p.colorBorder = AppColors::buttonFocus;
    } else {
        p.backgroundColor = theme.scaffoldBackground;
        p.colorText = ColorsHelpers::contrastColor(theme.scaffoldBackground, 0);
        p.colorBorder = AppColors::greyClean;
    }
    return p;
}

KitButton *Buttons::filterButton2(const QString &option, bool selected, Action onPressed) {
    return buttonPrimary(std::move(onPressed), filter2Options(option, selected, AppTheme::current()));
}

// Selection changes only the fill and the icon colour; the outline depends on the theme alone. The
// button is pressable only when it is enabled and has an action, but only enabled affects the
// opacity, so a missing action does not dim it.
ButtonLook Buttons::floatingLook(OutlineIcon icon, bool hasAction, const FloatingButtonOptions &o,
                                 const ThemeData &theme) {
    ButtonLook look;
    look.round = true;
    look.fixedSize = QSizeF(40, 40);
    look.fill = o.selected ? QColor::fromRgba(0xFF9AD92A) : theme.scaffoldBackground;
    look.outline = theme.dark ? AppColors::white(24) : AppColors::black(12);
    look.outlineWidth = 1;
    look.foreground = o.selected ? QColor(Qt::black) : theme.iconColor;
    look.showIconSlot = true;
    look.iconInSlot = icon;
    look.customIcon = o.iconWidget;
    look.iconSize = o.iconSize;
    look.tooltip = o.toolTip;
    look.pressable = o.enabled && hasAction;
    // Disabled: no press action and blocked (drawn at 0.6).
    look.opacity = o.enabled ? 1.0 : 0.6;
    look.padVer = 0;
    return look;
}

KitButton *Buttons::floatingButton(OutlineIcon icon, Action onPressed, const FloatingButtonOptions &options) {
    const bool hasAction = onPressed != nullptr;
    return new KitButton(floatingLook(icon, hasAction, options, AppTheme::current()),
                         options.enabled ? std::move(onPressed) : Action());
}

// The icon colour is derived from the given fill, so callers choose one colour. The theme has no
// influence on the result. A 25 px icon in a 35 px square leaves 10 px across each direction.
ButtonLook Buttons::iconCardLook(const QColor &fill, OutlineIcon icon, const QString &tooltip, const ThemeData &theme) {
    Q_UNUSED(theme);
    ButtonLook look;
    look.fixedSize = QSizeF(35, 35);
    look.radius = 8;
    look.fill = fill;
    look.outline = QColor(Qt::transparent);
    look.foreground = ColorsHelpers::getForegroundColor(fill);
    look.showIconSlot = true;
    look.iconInSlot = icon;
    look.iconSize = 25;
    look.tooltip = tooltip;
    look.padVer = 0;
    return look;
}

KitButton *Buttons::iconButtonCard(const QColor &fill, OutlineIcon icon, Action onPressed, const QString &tooltip) {
    return new KitButton(iconCardLook(fill, icon, tooltip, AppTheme::current()), std::move(onPressed));
}

} // namespace corvane
