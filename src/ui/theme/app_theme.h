#pragma once

#include "ui/theme/theme_data.h"

#include <QObject>

namespace corvane {

// The theme in force. Controls read it each time they are built; switching it repaints the
// whole program (palette, default font and style) and tells the screens to rebuild.
class AppTheme : public QObject {
    Q_OBJECT
public:
    static AppTheme &instance();
    static const ThemeData &current() { return instance().m_theme; }
    static bool isDark() { return current().dark; }

    // Registers the fonts and applies the theme to the running application.
    void apply(bool dark);

signals:
    void themeChanged(bool dark);

private:
    AppTheme();
    void applyFont();

    ThemeData m_theme;
};

} // namespace corvane
