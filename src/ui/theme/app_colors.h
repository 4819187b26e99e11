#pragma once

#include <QColor>

namespace corvane {

// The program's fixed palette. Screens take colours from here by name instead of writing
// colour values of their own.
struct AppColors {
    static inline const QColor primaryColor = QColor::fromRgba(0xFF0F1F37);
    static inline const QColor textColor = QColor::fromRgba(0xFF0F1F37);
    static inline const QColor canvasColor = QColor::fromRgba(0xFF1E345C);
    static inline const QColor terciaryColor = QColor::fromRgba(0xFF1E345C);
    static inline const QColor accentCanvasColor = QColor::fromRgba(0xFF284479);
    static inline const QColor scaffoldBackgroundColor = QColor::fromRgba(0xFF2F5191);
    static inline const QColor actionColor = QColor::fromRgba(0xFF3B6AC0);
    static inline const QColor buttonPrimary = QColor::fromRgba(0xFF9AD92A);
    static inline const QColor buttonFocus = QColor::fromRgba(0xFFC0EE68);
    static inline const QColor buttonSecondary = QColor::fromRgba(0xFFE9F7CF);
    static inline const QColor successColor = QColor::fromRgba(0xFF22C55E);
    static inline const QColor errorColor = QColor::fromRgba(0xFFEF4444);
    static inline const QColor alertColor = QColor::fromRgba(0xFFF59E0B);
    static inline const QColor criticalColor = QColor::fromRgba(0xFF960808);
    static inline const QColor grisPalido = QColor::fromRgba(0xFFA2A2A2);
    static inline const QColor greyClean = QColor::fromRgba(0xFFC4C4C4);
    static inline const QColor gris = QColor::fromRgba(0xFF686868);
    static inline const QColor fieldBorder = QColor::fromRgba(0xFFE7E7E7);
    static const QColor borderLight;   // "#E1E3E3"
    static const QColor scaffoldLight; // "#E4E8EB"

    // Not a colour: the navigation rail's divider line, 2 high in white at 30 % opacity.
    struct Divider {
        int height;
        QColor color;
    };
    static const Divider divider;

    // Opacity shades of black and white used across the kit ("black87", "white30" and so on),
    // with the toolkit's alpha values (black87 is 0xDD000000).
    static QColor black(int percent) { return QColor(0, 0, 0, shadeAlpha(percent)); }
    static QColor white(int percent) { return QColor(255, 255, 255, shadeAlpha(percent)); }
    static int shadeAlpha(int percent) { return percent == 87 ? 0xDD : qRound(percent * 255 / 100.0); }
};

} // namespace corvane
