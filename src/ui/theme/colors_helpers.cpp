/*
 * Chooses colours for notices and statuses and derives new ones from a given colour. Darkening
 * goes from RGB to hue, saturation and lightness, lowers the lightness and converts back, while
 * the contrast choice rests on a weighted brightness.
 */
#include "ui/theme/colors_helpers.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Hue runs from 0 up to 360; the other fields run from 0 to 1.
struct Hsl {
    double alpha;
    double hue; // degrees
    double saturation;
    double lightness;
};

// The same arithmetic as the original program's toolkit, so results match to the unit.
Hsl toHsl(const QColor &color) {
    const double red = color.red() / 255.0;
    const double green = color.green() / 255.0;
    const double blue = color.blue() / 255.0;
    const double maxValue = std::max({red, green, blue});
    const double minValue = std::min({red, green, blue});
    const double delta = maxValue - minValue;
    double hue = 0.0;
    if (delta != 0.0) {
        if (maxValue == red)
            hue = 60.0 * std::fmod((green - blue) / delta, 6.0);
        else if (maxValue == green)
            hue = 60.0 * ((blue - red) / delta + 2.0);
        else
            hue = 60.0 * ((red - green) / delta + 4.0);
    }
    if (std::isnan(hue))
        hue = 0.0;
    // fmod keeps the sign, so reds leaning to blue come out negative: (255, 0, 51) gives -12,
    // which becomes 348.
    if (hue < 0.0)
        hue += 360.0;
    const double lightness = (maxValue + minValue) / 2.0;
    // White is caught here because its divisor is 0. Black divides 0 by 0, and the return below
    // turns that NaN into 0.
    const double saturation =
        lightness == 1.0 ? 0.0 : std::clamp(delta / (1.0 - std::abs(2.0 * lightness - 1.0)), 0.0, 1.0);
    return {color.alpha() / 255.0, hue, std::isnan(saturation) ? 0.0 : saturation, lightness};
}

QColor fromHsl(const Hsl &hsl) {
    // Chroma is the spread between the strongest and weakest channel, secondary the middle
    // channel, and match the amount added to all three to reach the lightness.
    const double chroma = (1.0 - std::abs(2.0 * hsl.lightness - 1.0)) * hsl.saturation;
    const double secondary = chroma * (1.0 - std::abs(std::fmod(hsl.hue / 60.0, 2.0) - 1.0));
    const double match = hsl.lightness - chroma / 2.0;
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    // Each 60 degree sector decides which channel gets chroma and which gets secondary; the third
    // stays 0.
    if (hsl.hue < 60.0) {
        red = chroma;
        green = secondary;
    } else if (hsl.hue < 120.0) {
        red = secondary;
        green = chroma;
    } else if (hsl.hue < 180.0) {
        green = chroma;
        blue = secondary;
    } else if (hsl.hue < 240.0) {
        green = secondary;
        blue = chroma;
    } else if (hsl.hue < 300.0) {
        red = secondary;
        blue = chroma;
    } else {
        red = chroma;
        blue = secondary;
    }
    const auto channel = [](double value) { return std::clamp(static_cast<int>(std::lround(value * 255.0)), 0, 255); };
    return QColor(channel(red + match), channel(green + match), channel(blue + match), channel(hsl.alpha));
}

} // namespace

QColor ColorsHelpers::getColorNavbar(SnackBarType type) {
    switch (type) {
    case SnackBarType::info:
        return QColor::fromRgba(0xFF42A5F5);
    case SnackBarType::alert:
        return QColor::fromRgba(0xFFFFA000);
    case SnackBarType::danger:
        return QColor::fromRgba(0xFFC62828);
    case SnackBarType::success:
        return QColor::fromRgba(0xFF388E3C);
    }
    return QColor::fromRgba(0xFF42A5F5);
}

// Case is ignored but spaces are not trimmed, so "p" is orange while " P", like an empty or
// unknown status, is grey.
const ColorFamily &ColorsHelpers::getConceptColor(const QString &status) {
    const QString text = status.toUpper();
    if (text == u"=" || text == u"P" || text == u"PENDIENTE")
        return ColorFamily::orange();
    if (text == u"+" || text == u"T" || text == u"TERMINADA")
        return ColorFamily::green();
    if (text == u"-" || text == u"C" || text == u"CANCELADA")
        return ColorFamily::red();
    return ColorFamily::grey();
}

// The weights add up to 1, so the result stays within 0 to 255; alpha is ignored. Pure red gives
// 139, pure blue 86.
int ColorsHelpers::perceivedBrightness(const QColor &background) {
    const double r = background.red();
    const double g = background.green();
    const double b = background.blue();
    return static_cast<int>(std::lround(std::sqrt(0.299 * r * r + 0.587 * g * g + 0.114 * b * b)));
}

// A positive bias makes white text more likely: pure red (139) gets dark text at bias 0, but white
// at bias 10, as 139 is below 140.
QColor ColorsHelpers::contrastColor(const QColor &background, int bias) {
    if (perceivedBrightness(background) < 130 + bias)
        return QColor(Qt::white);
    return QColor::fromRgba(0xDD000000);
}

// The amount is subtracted from the lightness, not multiplied: 0.1 takes pure red from 0.5 to 0.4,
// giving (204, 0, 0). Alpha is kept.
QColor ColorsHelpers::darken(const QColor &color, double amount) {
    Hsl hsl = toHsl(color.toRgb());
    hsl.lightness = std::clamp(hsl.lightness - amount, 0.0, 1.0);
    return fromHsl(hsl);
}

} // namespace corvane
