/*
 * Builds styles from their parts and resolves them to a concrete font at a given scale.
 */
#include "ui/theme/text_style.h"

#include "ui/theme/design_scale.h"

#include <algorithm>
#include <cmath>

namespace corvane {

double TextStyle::fontSizeAt(double textScale) const {
    // The lower bound is applied last, so `size` wins even over a smaller maximum. With size 12
    // and maximum 14, scale 0.3 gives 9, raised to 12; 0.45 gives 13.5; 1 gives 30, cut to 14.
    return std::max(std::min(30.0 * textScale, effectiveMaxSize()), size);
}

QFont TextStyle::fontAt(double textScale) const {
    QFont font(fontFamily);
    // QFont takes only pixel sizes above 0, hence the floor of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSizeAt(textScale)))));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    return font;
}

QFont TextStyle::font() const {
    return fontAt(DesignScale::textScale());
}

TextStyle styleText(std::optional<QColor> color, std::optional<double> maxSize, std::optional<TextOverflow> overflow,
                    double size, const QString &fontFamily, int fontWeight, std::optional<double> height) {
    TextStyle style;
    style.color = std::move(color);
    style.size = size;
    style.maxSize = maxSize;
    style.weight = fontWeight;
    style.height = height;
    style.overflow = overflow.value_or(TextOverflow::ellipsis);
    style.fontFamily = fontFamily.isEmpty() ? FontFamilies::regular : fontFamily;
    return style;
}

} // namespace corvane
