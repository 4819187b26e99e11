/*
 * Pins the colour rules of the interface to exact values: reading hex text, choosing a colour by
 * status text or message kind, picking a readable foreground, and shifting HSL lightness. Each
 * test runs a table through static helpers, with no widget or applied theme, so a failure points
 * at the rule or the palette itself.
 */
#include "ui/theme/app_colors.h"
#include "ui/theme/colors_helpers.h"
#include "ui/theme/hex_color.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(HexColorTest, ReadsTheTextsOfThePalette) {
    struct Case {
        const char *text;
        // Empty for text that must be rejected.
        std::optional<QRgb> expected;
    };
    // Six digits get an opaque FF in front and eight are read as AARRGGBB, with or without the #.
    // Other lengths are taken as the plain number, so "#FFF" is not widened to white: it gives
    // 0x00000FFF, with alpha 0.
    const Case cases[] = {
        {"#E1E3E3", 0xFFE1E3E3}, {"E1E3E3", 0xFFE1E3E3},  {"#80E1E3E3", 0x80E1E3E3}, {"80E1E3E3", 0x80E1E3E3},
        {"#FFF", 0x00000FFF},    {"#e4e8eb", 0xFFE4E8EB}, {"#E1E3G3", std::nullopt}, {"", std::nullopt},
        {"#", std::nullopt},     {"-1", std::nullopt},    {"#12 456", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto color = HexColor::fromHex(QString::fromLatin1(c.text));
        // An ASSERT, because the check below dereferences color whenever a value is expected.
        ASSERT_EQ(color.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(color->rgba(), *c.expected);
        }
    }
    EXPECT_EQ(AppColors::borderLight.rgba(), 0xFFE1E3E3u);
    EXPECT_EQ(AppColors::scaffoldLight.rgba(), 0xFFE4E8EBu);
    EXPECT_EQ(AppColors::divider.height, 2);
    EXPECT_EQ(AppColors::divider.color.rgba(), 0x4DFFFFFFu);
}

TEST(ColorsHelpersTest, ConceptColourByStatusText) {
    struct Case {
        const char *status;
        const ColorFamily &family;
        QRgb main;
    };
    // The whole text is matched, ignoring case. Nothing is trimmed or matched by prefix, so " P"
    // and "PEND" fall through to grey like an empty text.
    const Case cases[] = {
        {"=", ColorFamily::orange(), 0xFFFF9800},
        {"P", ColorFamily::orange(), 0xFFFF9800},
        {"pendiente", ColorFamily::orange(), 0xFFFF9800},
        {"PENDIENTE", ColorFamily::orange(), 0xFFFF9800},
        {"+", ColorFamily::green(), 0xFF4CAF50},
        {"t", ColorFamily::green(), 0xFF4CAF50},
        {"Terminada", ColorFamily::green(), 0xFF4CAF50},
        {"-", ColorFamily::red(), 0xFFF44336},
        {"c", ColorFamily::red(), 0xFFF44336},
        {"CANCELADA", ColorFamily::red(), 0xFFF44336},
        {"", ColorFamily::grey(), 0xFF9E9E9E},
        {"X", ColorFamily::grey(), 0xFF9E9E9E},
        {" P", ColorFamily::grey(), 0xFF9E9E9E},
        {"PEND", ColorFamily::grey(), 0xFF9E9E9E},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        const ColorFamily &family = ColorsHelpers::getConceptColor(QString::fromUtf8(c.status));
        EXPECT_TRUE(family == c.family);
        EXPECT_EQ(family.main().rgba(), c.main);
    }
    // A family carries its shades, lighter to darker.
    EXPECT_EQ(ColorFamily::orange().shade(100).rgba(), 0xFFFFE0B2u);
    EXPECT_EQ(ColorFamily::red().shade(900).rgba(), 0xFFB71C1Cu);
    // 123 is not one of the shades, so the main colour comes back.
    EXPECT_EQ(ColorFamily::green().shade(123).rgba(), 0xFF4CAF50u);
}

TEST(ColorsHelpersTest, MessageColoursByKind) {
    const std::pair<SnackBarType, QRgb> cases[] = {
        {SnackBarType::info, 0xFF42A5F5},
        {SnackBarType::alert, 0xFFFFA000},
        {SnackBarType::danger, 0xFFC62828},
        {SnackBarType::success, 0xFF388E3C},
    };
    // The streamed index tells which kind failed, as this loop sets no trace.
    for (const auto &[type, rgba] : cases)
        EXPECT_EQ(ColorsHelpers::getColorNavbar(type).rgba(), rgba) << enumIndex(type);
}

TEST(ColorsHelpersTest, ForegroundFollowsPerceivedBrightness) {
    struct Case {
        QColor background;
        int bias;
        // The brightness before any bias is applied.
        int brightness;
        QRgb expected;
    };
    const QRgb white = 0xFFFFFFFF;
    const QRgb black87 = 0xDD000000;
    // The bias is taken off the brightness before the comparison with 130. buttonPrimary with bias
    // 80 gives 187 - 80 = 107, so white; buttonFocus gives 213 - 80 = 133, so black87, but with
    // bias 110 it gives 103, so white.
    const Case cases[] = {
        {AppColors::canvasColor, 0, 53, white},
        {AppColors::buttonFocus, 0, 213, black87},
        {AppColors::buttonPrimary, 0, 187, black87},
        {QColor(Qt::black), 0, 0, white},
        {QColor(Qt::white), 0, 255, black87},
        // 129 is below 130, 130 is not; the alpha channel is ignored.
        {QColor(129, 129, 129), 0, 129, white},
        {QColor(130, 130, 130, 10), 0, 130, black87},
        // The kit's bias moves the boundary (buttons use 80, dark list rows 110).
        {AppColors::buttonPrimary, 80, 187, white},
        {AppColors::buttonFocus, 110, 213, white},
        {AppColors::buttonFocus, 80, 213, black87},
        {QColor(200, 200, 200), 80, 200, white},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.background.name(QColor::HexArgb).toStdString() + " bias " + std::to_string(c.bias));
        EXPECT_EQ(ColorsHelpers::perceivedBrightness(c.background), c.brightness);
        EXPECT_EQ(ColorsHelpers::contrastColor(c.background, c.bias).rgba(), c.expected);
        // getForegroundColor takes no bias, so it can agree with contrastColor only in the rows
        // where the bias is 0.
        if (c.bias == 0) {
            EXPECT_EQ(ColorsHelpers::getForegroundColor(c.background).rgba(), c.expected);
        }
    }
}

TEST(ColorsHelpersTest, DarkenMovesHslLightnessAndKeepsAlpha) {
    struct Case {
        QRgb color;
        double amount;
        QRgb expected;
    };
    // The amount is subtracted from a lightness between 0 and 1, and a negative amount lightens.
    // White less 0.1 has lightness 0.9, and 0.9 * 255 = 229.5 rounds to 230, which is 0xE6.
    const Case cases[] = {
        {0xFF1E345C, 0.1, 0xFF111E36},                                   // the dark theme's app bar
        {0xFF000000, 0.1, 0xFF000000},                                   // clamped at 0
        {0xFFFFFFFF, 0.1, 0xFFE6E6E6},   {0xFFFFFFFF, -0.5, 0xFFFFFFFF}, // clamped at 1
        {0x80FFFFFF, 1.0, 0x80000000},                                   // alpha kept
        {0xFFC0EE68, 0.3, 0xFF76AA13},                                   // selected filter chip label
        {0xFF9AD92A, -0.45, 0xFFF6FCED}, {0xFF808080, 0.0, 0xFF808080},
        {0xFF9AD92A, 0.25, 0xFF4F7014}, // a tag chip's text in the light theme
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QColor::fromRgba(c.color).name(QColor::HexArgb).toStdString() + " by " + std::to_string(c.amount));
        EXPECT_EQ(ColorsHelpers::darken(QColor::fromRgba(c.color), c.amount).rgba(), c.expected);
    }
    // Lightening does not exactly undo darkening. 0xFF1E345C darkened by 0.1 gives 0xFF111E36, and
    // the way back ends at 0xFF1D345D, one step off in red and blue through rounding.
    EXPECT_EQ(ColorsHelpers::lighten(QColor::fromRgba(0xFF111E36), 0.1).rgba(), 0xFF1D345Du);
}

} // namespace
} // namespace corvane
