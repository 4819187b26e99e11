/*
 * Checks how a text label lays out its text and how it follows the global look. One test runs a
 * table of texts and widths and compares the line count and the cut mark; the other changes the
 * window width and theme under a living label and reads its font and colour again. Both work on
 * the shared AppTheme and DesignScale instances, so each sets the state it needs first.
 */
#include "ui/kit/app_text_label.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/sys_text.h"

#include <QFontMetricsF>

#include <cmath>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(AppTextLabelTest, LinesBreaksAndCuts) {
    AppTheme::instance().apply(false);
    DesignScale::instance().setWindowWidth(1920);
    const QString longText = QStringLiteral("Una clave larga que ocupa varias líneas cuando la fila es estrecha");
    struct Case {
        const char *name;
        AppText text;
        int width;
        int expectedLines;
        bool elided;
    };
    const Case cases[] = {
        {"one line, cut", SysText::simple(longText, {.maxLines = 1}), 120, 1, true},
        {"one line, fits", SysText::simple(QStringLiteral("SKU"), {.maxLines = 1}), 300, 1, false},
        {"two lines, cut on the second", SysText::simple(longText, {.maxLines = 2}), 160, 2, true},
        {"explicit break without limit", SysText::simple(QStringLiteral("Migrando base de datos...\nPor favor espera")),
         1000, 2, false},
        {"explicit break, one line allowed",
         SysText::simple(QStringLiteral("Migrando base de datos...\nPor favor espera"), {.maxLines = 1}), 1000, 1,
         true},
        {"clip overflow is never marked cut",
         SysText::simple(longText, {.maxLines = 1, .overflow = TextOverflow::clip}), 120, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppTextLabel label(c.text);
        // Rounded up to whole pixels, so the integer division below gives the line count: with a
        // line of 17, a height of 34 gives 2.
        const int spacing = static_cast<int>(std::ceil(QFontMetricsF(label.effectiveFont()).height()));
        const int height = label.hasHeightForWidth() ? label.heightForWidth(c.width) : label.sizeHint().height();
        EXPECT_EQ(height / spacing, c.expectedLines);
        label.resize(c.width, height);
        label.show();
        label.grab(); // paints
        // Read after grab(), so the label has been laid out at its final size and painted.
        EXPECT_EQ(label.isElided(), c.elided);
    }
}

TEST(AppTextLabelTest, FollowsScaleAndTheme) {
    AppTheme::instance().apply(false);
    DesignScale::instance().setWindowWidth(1920);
    AppTextLabel title(SysText::pageTitle(QStringLiteral("Artículos")));
    EXPECT_EQ(title.effectiveFont().pixelSize(), 24);
    EXPECT_EQ(title.font().pixelSize(), 24);
    EXPECT_EQ(title.effectiveColor(), AppTheme::current().textColor);
    DesignScale::instance().setWindowWidth(384);
    // The same label is asked again: it must pick up the new scale without being rebuilt, going
    // from 24 to 20 pixels.
    EXPECT_EQ(title.font().pixelSize(), 20);
    AppTheme::instance().apply(true);
    EXPECT_EQ(title.effectiveColor().rgba(), 0xFFFFFFFFu);
    // A colour set by hand wins over the theme's white.
    title.setColor(QColor(Qt::red));
    EXPECT_EQ(title.effectiveColor().rgba(), 0xFFFF0000u);
    // Puts the shared scale and theme back for tests that run later in the same process.
    DesignScale::instance().setWindowWidth(1920);
    AppTheme::instance().apply(false);
}

} // namespace
} // namespace corvane
