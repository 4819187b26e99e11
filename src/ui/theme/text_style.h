#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace corvane {

// The three registered cuts of the program's typeface.
namespace FontFamilies {
inline const QString regular = QStringLiteral("poppins_regular");
inline const QString medium = QStringLiteral("poppins_medium");
inline const QString bold = QStringLiteral("poppins_bold");
} // namespace FontFamilies

enum class TextOverflow { clip, fade, ellipsis, visible };

// A text style whose font size follows the window: 30 x scale held between `size` and the
// maximum (size + 2 when none is given).
struct TextStyle {
    std::optional<QColor> color; // none: the theme's text colour
    double size = 14;
    std::optional<double> maxSize;
    int weight = 400;
    std::optional<double> height; // line height as a multiple of the font size
    TextOverflow overflow = TextOverflow::ellipsis;
    QString fontFamily = FontFamilies::regular;

    double effectiveMaxSize() const { return maxSize.value_or(size + 2); }
    double fontSizeAt(double textScale) const;
    // The font at that scale (pixel size rounded to whole pixels).
    QFont fontAt(double textScale) const;
    // The font at the current window's scale.
    QFont font() const;
};

// `AppText.styleText`: the style from its parts.
TextStyle styleText(std::optional<QColor> color, std::optional<double> maxSize, std::optional<TextOverflow> overflow,
                    double size, const QString &fontFamily = FontFamilies::regular, int fontWeight = 400,
                    std::optional<double> height = std::nullopt);

} // namespace corvane
