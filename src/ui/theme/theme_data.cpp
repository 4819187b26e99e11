/*
 * Fills the light and dark colour sets and turns a set into what widgets consume: a QPalette and a
 * text style per role. The factories return fresh values and share no state, so a change of mode
 * means taking another ThemeData and applying its palette again. Only the text roles depend on the
 * window, through the scale they are given or read from DesignScale.
 */
#include "ui/theme/theme_data.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/colors_helpers.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/sys_text_styles.h"

namespace corvane {

TextStyle ThemeData::textRole(TextRole role, double textScale) const {
    SysTextStyles::SimpleOptions options;
    options.color = textColor;
    // The role's size becomes the style's lower bound and two more its upper one: 14 gives a range
    // of 14 to 16. The bounds stay those of this scale, so the role has to be asked for again
    // after the scale changes.
    options.fontSize = AppTextSizes::valueAt(role, textScale);
    return SysTextStyles::simple(options);
}

TextStyle ThemeData::textRole(TextRole role) const {
    return textRole(role, DesignScale::textScale());
}

QPalette ThemeData::palette() const {
    QPalette p;
    const QColor disabledText = dark ? AppColors::white(38) : AppColors::black(38);
    p.setColor(QPalette::Window, scaffoldBackground);
    p.setColor(QPalette::WindowText, textColor);
    // Qt paints Base behind entry fields and item views. The dark theme uses its input fill there,
    // the light one plain white although it has an input fill too.
    p.setColor(QPalette::Base, dark ? inputFill : QColor(Qt::white));
    p.setColor(QPalette::AlternateBase, cardColor);
    p.setColor(QPalette::Text, textColor);
    p.setColor(QPalette::PlaceholderText, dark ? AppColors::white(54) : AppColors::black(54));
    p.setColor(QPalette::Button, cardColor);
    p.setColor(QPalette::ButtonText, textColor);
    p.setColor(QPalette::BrightText, QColor(Qt::white));
    // Selected text is white in both modes, so either highlight colour needs enough contrast with
    // white.
    p.setColor(QPalette::Highlight, dark ? AppColors::actionColor : AppColors::canvasColor);
    p.setColor(QPalette::HighlightedText, QColor(Qt::white));
    p.setColor(QPalette::Link, dark ? AppColors::buttonFocus : AppColors::actionColor);
    p.setColor(QPalette::ToolTipBase, AppColors::canvasColor);
    p.setColor(QPalette::ToolTipText, QColor(Qt::white));
    p.setColor(QPalette::Light, dark ? QColor::fromRgba(0xFF49454F) : QColor(Qt::white));
    p.setColor(QPalette::Midlight, cardColor);
    p.setColor(QPalette::Mid, divider);
    p.setColor(QPalette::Dark, dark ? QColor(Qt::black) : AppColors::gris);
    p.setColor(QPalette::Shadow, AppColors::black(54));
    // setColor without a group writes the active, inactive and disabled groups alike. These calls
    // must therefore come after the ones above, which would otherwise overwrite the disabled text
    // colour.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

// The colours of a ThemeData start out invalid, so a colour added to the struct has to be set in
// both factories. Radii, widths and button sizes keep the struct's defaults.
ThemeData Themes::lightMode() {
    ThemeData t;
    t.dark = false;
    t.primary = AppColors::canvasColor;
    // The names primaryDark and primaryLight do not tell the brightness: here the first is white
    // and the second a black.
    t.primaryDark = QColor(Qt::white);
    t.primaryLight = AppColors::black(87);
    t.divider = AppColors::grisPalido;
    t.canvas = AppColors::canvasColor;
    t.scaffoldBackground = AppColors::scaffoldLight;
    // fromRgba reads the top byte as alpha, so the literals need the leading FF; 0xF5F5F5 alone
    // would be fully transparent.
    t.cardColor = QColor::fromRgba(0xFFF5F5F5);
    t.dialogColor = QColor(Qt::white);
    t.iconColor = AppColors::black(87);
    t.textColor = AppColors::black(87);
    t.menuColor = QColor(Qt::white);
    // Transparent is a valid colour that paints nothing, whereas an unset QColor is invalid and
    // its components read as black.
    t.inputBorderColor = QColor(Qt::transparent);
    t.inputFill = QColor::fromRgba(0xFFE6E0E9);
    t.textButtonForeground = AppColors::textColor;
    t.raisedButtonBackground = AppColors::buttonFocus;
    t.raisedButtonForeground = AppColors::textColor;
    t.fabBackground = QColor(Qt::white);
    t.fabForeground = AppColors::black(87);
    t.checkMark = QColor(Qt::white);
    t.appBarBackground = AppColors::canvasColor;
    t.appBarForeground = QColor(Qt::white);
    t.appBarTitleFamily = FontFamilies::bold;
    t.buttonColor = AppColors::buttonPrimary;
    return t;
}

ThemeData Themes::darkMode() {
    ThemeData t;
    t.dark = true;
    t.primary = QColor(Qt::white);
    t.primaryDark = AppColors::greyClean;
    t.primaryLight = AppColors::grisPalido;
    // Material 3's dark defaults where the theme lists nothing.
    t.divider = QColor::fromRgba(0xFF49454F);
    t.canvas = AppColors::canvasColor;
    t.scaffoldBackground = QColor::fromRgba(0xFF141218);
    t.cardColor = QColor::fromRgba(0xFF1D1B20);
    t.dialogColor = QColor::fromRgba(0xFF2B2930);
    t.iconColor = QColor(Qt::white);
    t.textColor = QColor(Qt::white);
    t.menuColor = QColor::fromRgba(0xFF211F26);
    t.inputBorderColor = QColor(Qt::transparent);
    t.inputFill = QColor::fromRgba(0xFF36343B);
    t.textButtonForeground = QColor::fromRgba(0xFFD0BCFF);
    t.raisedButtonBackground = QColor::fromRgba(0xFF1D1B20);
    t.raisedButtonForeground = QColor::fromRgba(0xFFD0BCFF);
    t.fabBackground = QColor::fromRgba(0xFF4F378B);
    t.fabForeground = QColor(Qt::white);
    t.checkMark = QColor(Qt::white);
    // Lowers the lightness by 0.1, for instance from 0.3 to 0.2, so the bar is set off from areas
    // painted in `canvas`, which keeps the plain colour.
    t.appBarBackground = ColorsHelpers::darken(AppColors::canvasColor, 0.1);
    t.appBarForeground = QColor(Qt::white);
    t.appBarTitleFamily = FontFamilies::medium;
    t.buttonColor = QColor::fromRgba(0xFF1D1B20);
    return t;
}

} // namespace corvane
