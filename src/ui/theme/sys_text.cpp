/*
 * Builds the text descriptions used by the screens. Each factory passes its sizes, weight,
 * alignment and family to one shared builder and then, where needed, sets what that builder does
 * not take, such as colour or overflow. Nothing is scaled or drawn here; the result is a plain
 * value.
 */
#include "ui/theme/sys_text.h"

namespace corvane {

namespace {

// Fields not assigned here keep the values AppText starts with, so a factory that sets no colour
// or overflow leaves that choice to AppText.
AppText make(const QString &text, double size, std::optional<double> maxSize, int weight, Qt::Alignment alignment,
             const QString &family) {
    AppText result;
    result.text = text;
    result.size = size;
    result.maxSize = maxSize;
    result.weight = weight;
    result.alignment = alignment;
    result.fontFamily = family;
    return result;
}

} // namespace

AppText SysText::simple(const QString &text, const SimpleOptions &options) {
    // The maximum is one above the requested size, so the default 12 gives 13. An empty family
    // selects the regular cut.
    AppText result = make(text, options.fontSize, options.fontSize + 1, options.weight, options.align,
                          options.fontFamily.isEmpty() ? FontFamilies::regular : options.fontFamily);
    result.color = options.color;
    result.lineHeight = options.height;
    result.maxLines = options.maxLines;
    result.overflow = options.overflow;
    return result;
}

AppText SysText::title(const QString &text) {
    return make(text, 15, 16, 400, Qt::AlignLeft, FontFamilies::medium);
}

AppText SysText::pageTitle(const QString &text) {
    // Qt::AlignLeading has the same value as Qt::AlignLeft.
    return make(text, 20, 24, 700, Qt::AlignLeading, FontFamilies::medium);
}

AppText SysText::cardTitle(const QString &text, std::optional<QColor> color) {
    AppText result = make(text, 18, 22, 700, Qt::AlignLeft, FontFamilies::medium);
    result.color = std::move(color);
    return result;
}

AppText SysText::sectionTitle(const QString &text, std::optional<QColor> color) {
    AppText result = make(text, 15.5, 17, 700, Qt::AlignLeft, FontFamilies::regular);
    result.color = std::move(color);
    return result;
}

AppText SysText::listileTile(const QString &text, const ListTileOptions &options) {
    // The maximum is two above the requested size: the default 13 gives 15.
    AppText result = make(text, options.fontSize, options.fontSize + 2, 700, Qt::AlignLeading, FontFamilies::medium);
    result.color = options.color;
    result.overflow = options.overflow;
    return result;
}

AppText SysText::textButton(const QString &text, std::optional<QColor> color) {
    // No maximum is passed, so the upper limit is left to AppText.
    AppText result = make(text, 12, std::nullopt, 400, Qt::AlignHCenter, FontFamilies::medium);
    result.color = std::move(color);
    return result;
}

} // namespace corvane
