/*
 * Supplies style presets for controls, each handing its sizes to styleText, which fills in an
 * ellipsis where no overflow is given.
 */
#include "ui/theme/sys_text_styles.h"

namespace corvane {

TextStyle SysTextStyles::simple(const SimpleOptions &options) {
    return styleText(options.color, options.fontSize + 2, options.overflow, options.fontSize, FontFamilies::regular,
                     options.fontWeight);
}

TextStyle SysTextStyles::title(const QString &fontFamily) {
    // White is fixed here, so this style does not follow the theme's text colour.
    return styleText(QColor(Qt::white), 20, std::nullopt, 18, fontFamily, 400);
}

TextStyle SysTextStyles::input(double size) {
    // The text may grow by two: a size of 13 reaches at most 15.
    return styleText(std::nullopt, size + 2, std::nullopt, size, FontFamilies::regular, 400);
}

TextStyle SysTextStyles::selectButtonStyle() {
    return styleText(std::nullopt, 14, std::nullopt, 12.5, FontFamilies::regular, 400);
}

} // namespace corvane
