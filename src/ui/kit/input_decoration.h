#pragma once

#include "ui/kit/outline_icons.h"
#include "ui/theme/text_style.h"

#include <QColor>
#include <QString>

#include <optional>

namespace corvane {

// How a text field's outline, fill, label, hint and error text look.
struct InputDecoration {
    QString label;
    QString hint;
    QString message; // helper text under the field
    std::optional<OutlineIcon> prefix{};
    std::optional<OutlineIcon> suffix{};
    double radius = 10;
    QColor enabledBorder;
    double enabledBorderWidth = 1.5;
    QColor focusedBorder;
    double focusedBorderWidth = 1.2;
    QColor errorBorder;
    double errorBorderWidth = 1.2;
    QColor fallbackBorder; // disabled
    double fallbackBorderWidth = 1.2;
    TextStyle labelStyle;
    TextStyle hintStyle;
    TextStyle errorStyle;
    int errorMaxLines = 1;
    bool filled = true;
    QColor fill;
    double contentPaddingH = 10;
    double contentPaddingV = 0;
};

class InputDecorations {
public:
    // The outline decoration of every text field: radius 10; enabled 1.5 px and focused 1.2 px
    // in `color`, else the field border grey; errors 1.2 px in red; filled.
    static InputDecoration authInputDecoration(std::optional<QColor> color, const QString &hint, const QString &label,
                                               const QString &message = {},
                                               std::optional<OutlineIcon> prefix = std::nullopt,
                                               std::optional<OutlineIcon> suffix = std::nullopt);
};

} // namespace corvane
