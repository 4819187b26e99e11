#pragma once

#include "ui/kit/outline_icons.h"
#include "ui/theme/text_style.h"
#include "ui/theme/theme_data.h"

#include <QColor>
#include <QIcon>
#include <QSizeF>
#include <QString>

#include <optional>

namespace corvane {

// Named parameters of `Buttons::buttonPrimary`, with the defaults of the kit.
struct PrimaryButtonOptions {
    QString text{};
    std::optional<OutlineIcon> icon{};
    std::optional<double> sizeIcon{}; // none: the theme's icon size (20)
    bool enable = true;
    bool isLoading = false;
    QString messageLoading = QStringLiteral("Espere");
    bool compact = false;
    QString tooltip{};
    std::optional<QColor> backgroundColor{}; // none: 0xFF9AD92A, contrast taken on the card colour
    bool forceColor = false;
    std::optional<QColor> colorBorder{};
    std::optional<QColor> colorText{};
    double padHor = 0;
    std::optional<double> padVer{}; // none: Buttons::padVDefault
    double spaceBetween = 6;
    bool withTextBold = true;
};

// Everything a button shows, resolved once per build from its options, the presence of a
// press action and the theme.
struct ButtonLook {
    QColor fill;
    QColor outline;
    double outlineWidth = 0; // 0: a hairline
    QColor foreground;       // label and icon
    QColor spinnerColor;
    double opacity = 1;
    bool pressable = true;     // the press action is wired
    bool absorbsInput = false; // busy: input swallowed
    QString tooltip;

    bool showIconSlot = false;
    OutlineIcon iconInSlot = OutlineIcon::block;
    QIcon customIcon; // replaces the outline icon when set
    double iconSize = 20;
    double gapAfterIcon = 0;
    bool showSpinner = false;
    double gapAfterSpinner = 0;
    bool showLabel = false;
    QString label;
    TextStyle labelStyle;

    double padHor = 0;
    double padVer = 8;
    double radius = 22;
    bool round = false; // a circle instead of the rounded rectangle
    std::optional<QSizeF> fixedSize{};
};

// The resolution rules of `buttonPrimary`.
ButtonLook resolvePrimaryButton(const PrimaryButtonOptions &options, bool hasAction, const ThemeData &theme);

// White, or white at 70 %, 54 % or 30 % opacity.
bool isWhitish(const QColor &color);

} // namespace corvane
