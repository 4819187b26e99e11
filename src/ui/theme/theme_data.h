#pragma once

#include "ui/theme/app_text_sizes.h"
#include "ui/theme/text_style.h"

#include <QColor>
#include <QPalette>

namespace corvane {

// What a theme gives every control that a screen does not colour itself.
struct ThemeData {
    bool dark = false;

    QColor primary;
    QColor primaryDark;
    QColor primaryLight;
    QColor divider;
    QColor canvas; // the window's canvas colour (rail, dialog headers)
    QColor scaffoldBackground;
    QColor cardColor;
    QColor dialogColor;
    double dialogRadius = 20;
    QColor iconColor;
    QColor textColor; // colour of the fifteen text roles
    QColor menuColor; // drop-down and pop-up menus

    // Input fields: not filled by default; a transparent outline 1.2 wide, radius 15, a gap of
    // 4 around the floating label.
    QColor inputBorderColor;
    double inputBorderWidth = 1.2;
    double inputRadius = 15;
    double inputLabelGap = 4;
    QColor inputFill; // the fill of fields that ask to be filled

    QColor textButtonForeground;
    QColor raisedButtonBackground;
    QColor raisedButtonForeground;
    QColor fabBackground;
    QColor fabForeground;
    QColor checkMark;

    QColor appBarBackground;
    QColor appBarForeground;
    QString appBarTitleFamily;

    // The older button settings (light theme).
    int buttonMinWidth = 88;
    int buttonHeight = 36;
    QColor buttonColor;

    // A text role at a text scale: its size from `AppTextSizes` given to
    // `SysTextStyles.simple`, in the theme's text colour.
    TextStyle textRole(TextRole role, double textScale) const;
    TextStyle textRole(TextRole role) const;

    QPalette palette() const;
};

// The two themes of the program.
class Themes {
public:
    static ThemeData lightMode();
    static ThemeData darkMode();
    static ThemeData forMode(bool dark) { return dark ? darkMode() : lightMode(); }
};

} // namespace corvane
