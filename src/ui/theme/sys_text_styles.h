#pragma once

#include "ui/theme/text_style.h"

namespace corvane {

struct SimpleStyleOptions {
    std::optional<QColor> color{};
    double fontSize = 11.5;
    int fontWeight = 400;
    std::optional<TextOverflow> overflow{};
};

// Text styles for fields, buttons and the themes' text roles.
class SysTextStyles {
public:
    using SimpleOptions = SimpleStyleOptions;

    static TextStyle simple(const SimpleOptions &options = {});
    static TextStyle title(const QString &fontFamily = FontFamilies::medium);
    static TextStyle input(double size);
    static TextStyle selectButtonStyle();
};

} // namespace corvane
