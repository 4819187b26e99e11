/*
 * Checks the light and dark theme values as plain data, then checks that applying a theme reaches
 * the running application. The first test reads both ThemeData objects without touching global
 * state. The second works on the shared AppTheme and DesignScale instances, so what it sets
 * outlives it; it finishes on the light theme at width 1920.
 */
#include "ui/theme/app_colors.h"
#include "ui/theme/app_style.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ThemeTest, TheTwoThemesSetWhatTheyList) {
    struct Case {
        const char *what;
        // Captureless lambdas convert to this plain function pointer, so one table row can read
        // the same field from both themes.
        QColor (*pick)(const ThemeData &);
        // Values are 0xAARRGGBB, so 0xDD000000 is black at 221/255 opacity. The comparison uses
        // rgba() because rgb() would report full opacity and these rows would fail.
        QRgb light;
        QRgb dark;
    };
    const Case cases[] = {
        {"primary", [](const ThemeData &t) { return t.primary; }, 0xFF1E345C, 0xFFFFFFFF},
        {"primary dark", [](const ThemeData &t) { return t.primaryDark; }, 0xFFFFFFFF, 0xFFC4C4C4},
        {"primary light", [](const ThemeData &t) { return t.primaryLight; }, 0xDD000000, 0xFFA2A2A2},
        {"page", [](const ThemeData &t) { return t.scaffoldBackground; }, 0xFFE4E8EB, 0xFF141218},
        {"card", [](const ThemeData &t) { return t.cardColor; }, 0xFFF5F5F5, 0xFF1D1B20},
        {"icons", [](const ThemeData &t) { return t.iconColor; }, 0xDD000000, 0xFFFFFFFF},
        {"text roles", [](const ThemeData &t) { return t.textColor; }, 0xDD000000, 0xFFFFFFFF},
        {"app bar", [](const ThemeData &t) { return t.appBarBackground; }, 0xFF1E345C, 0xFF111E36},
        {"app bar text", [](const ThemeData &t) { return t.appBarForeground; }, 0xFFFFFFFF, 0xFFFFFFFF},
        {"input outline", [](const ThemeData &t) { return t.inputBorderColor; }, 0x00000000, 0x00000000},
        {"text buttons", [](const ThemeData &t) { return t.textButtonForeground; }, 0xFF0F1F37, 0xFFD0BCFF},
        {"raised buttons", [](const ThemeData &t) { return t.raisedButtonBackground; }, 0xFFC0EE68, 0xFF1D1B20},
        {"check mark", [](const ThemeData &t) { return t.checkMark; }, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    const ThemeData light = Themes::lightMode();
    const ThemeData dark = Themes::darkMode();
    EXPECT_FALSE(light.dark);
    EXPECT_TRUE(dark.dark);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.pick(light).rgba(), c.light);
        EXPECT_EQ(c.pick(dark).rgba(), c.dark);
    }
    // These sizes must be identical in both themes, unlike the title font below.
    for (const ThemeData &t : {light, dark}) {
        EXPECT_DOUBLE_EQ(t.dialogRadius, 20);
        EXPECT_DOUBLE_EQ(t.inputBorderWidth, 1.2);
        EXPECT_DOUBLE_EQ(t.inputRadius, 15);
        EXPECT_DOUBLE_EQ(t.inputLabelGap, 4);
    }
    EXPECT_EQ(light.appBarTitleFamily, FontFamilies::bold);
    EXPECT_EQ(dark.appBarTitleFamily, FontFamilies::medium);
    EXPECT_EQ(light.buttonMinWidth, 88);
    EXPECT_EQ(light.buttonHeight, 36);
    EXPECT_EQ(light.buttonColor, AppColors::buttonPrimary);
}

TEST(ThemeTest, ApplyingSwitchesPaletteFontAndStyle) {
    AppTheme &theme = AppTheme::instance();
    // The spy must exist before the first apply, or the count of two below would miss a signal.
    QSignalSpy changed(&theme, &AppTheme::themeChanged);
    // Font size depends on the window width, so the width is fixed before any pixel size is
    // compared.
    DesignScale::instance().setWindowWidth(1920);
    // Dark goes first, which is why the first recorded signal is expected to carry true.
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        theme.apply(dark);
        EXPECT_EQ(AppTheme::isDark(), dark);
        EXPECT_NE(qobject_cast<AppStyle *>(QApplication::style()), nullptr);
        const QPalette palette = QApplication::palette();
        EXPECT_EQ(palette.color(QPalette::Window), AppTheme::current().scaffoldBackground);
        EXPECT_EQ(palette.color(QPalette::WindowText), AppTheme::current().textColor);
        // The default text is the body-medium role: 16 at the design width.
        EXPECT_EQ(QApplication::font().family(), FontFamilies::regular);
        EXPECT_EQ(QApplication::font().pixelSize(), 16);
    }
    // Stops the test here on a wrong count, since the next line indexes the first signal.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toBool(), true);
    // The default font follows the window's width.
    DesignScale::instance().setWindowWidth(384);
    // 384 is a fifth of 1920, yet 13 is expected rather than about 3: the text shrinks far less
    // than the window. No new apply is needed for the change.
    EXPECT_EQ(QApplication::font().pixelSize(), 13);
    // Checks that the size grows back, and leaves the shared scale at the design width.
    DesignScale::instance().setWindowWidth(1920);
    EXPECT_EQ(QApplication::font().pixelSize(), 16);
}

} // namespace
} // namespace corvane
