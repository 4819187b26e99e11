/*
 * Holds the theme in force and pushes its palette, style and default font to the application. A
 * change of the design scale renews only the font.
 */
#include "ui/theme/app_theme.h"

#include "ui/theme/app_fonts.h"
#include "ui/theme/app_style.h"
#include "ui/theme/design_scale.h"

#include <QApplication>

namespace corvane {

AppTheme &AppTheme::instance() {
    static AppTheme theme;
    return theme;
}

AppTheme::AppTheme()
    : m_theme(Themes::lightMode()) {
    connect(&DesignScale::instance(), &DesignScale::scaleChanged, this, [this] { applyFont(); });
}

void AppTheme::apply(bool dark) {
    AppFonts::registerFonts();
    m_theme = Themes::forMode(dark);
    // Without a QApplication the theme data still switches and the signal is still sent; only the
    // widget settings are skipped.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (!qobject_cast<AppStyle *>(QApplication::style()))
            QApplication::setStyle(new AppStyle());
        QApplication::setPalette(m_theme.palette());
        applyFont();
    }
    // Sent last, so receivers that read current() get the new theme.
    emit themeChanged(dark);
}

void AppTheme::applyFont() {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The toolkit's default text is the body-medium role.
    QApplication::setFont(m_theme.textRole(TextRole::bodyMedium).font());
}

} // namespace corvane
