#pragma once

#include "ui/theme/text_style.h"

#include <QColor>
#include <QString>

#include <optional>

namespace corvane {

// A text element: the text and how it is drawn. Made by the factories of `SysText` and drawn
// by `AppTextLabel`.
struct AppText {
    QString text;
    double size = 12;
    std::optional<double> maxSize; // none: size + 2
    std::optional<QColor> color;   // none: the theme's text colour
    int weight = 400;
    std::optional<double> lineHeight;
    Qt::Alignment alignment = Qt::AlignLeft;
    std::optional<int> maxLines;
    std::optional<TextOverflow> overflow; // none: ellipsis
    QString fontFamily = FontFamilies::regular;

    TextStyle style() const { return styleText(color, maxSize, overflow, size, fontFamily, weight, lineHeight); }
};

} // namespace corvane
