/*
 * Checks what text styles yield at three window widths, and that the bundled fonts really draw. A
 * width is turned into a scale by DesignScale, and a style is asked for its size at that scale, so
 * most tests need no window and leave the shared scale alone. The scale test is the exception: it
 * drives the process-wide DesignScale instance and sets it to 1920 before it ends. Expected
 * numbers stand in tables with one column per width, in the order of kWidths. The font test
 * registers the fonts, then compares how dark each cut prints.
 */
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_text_sizes.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/sys_text.h"
#include "ui/theme/sys_text_styles.h"
#include "ui/theme/theme_data.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The widths the layout is checked at: the design width, half of it, and a fifth.
constexpr double kWidths[] = {1920, 960, 384};

// The styles are built once, when the table is filled, and then asked for their size at three
// scales. A factory that fixed its size while building the style would give one number for all
// three columns and fail on rows such as 13, 13, 12.
TEST(TypographyTest, FactoriesFollowTheWindowWidth) {
    struct Case {
        const char *name;
        TextStyle style;
        double at1920;
        double at960;
        double at384;
    };
    const Case cases[] = {
        {"SysText.simple", SysText::simple(QStringLiteral("x")).style(), 13, 13, 12},
        {"SysText.simple 16", SysText::simple(QStringLiteral("x"), {.fontSize = 16}).style(), 17, 16, 16},
        {"SysText.title", SysText::title(QStringLiteral("x")).style(), 16, 15, 15},
        {"SysText.pageTitle", SysText::pageTitle(QStringLiteral("x")).style(), 24, 20, 20},
        {"SysText.cardTitle", SysText::cardTitle(QStringLiteral("x")).style(), 22, 18, 18},
        {"SysText.sectionTitle", SysText::sectionTitle(QStringLiteral("x")).style(), 17, 15.5, 15.5},
        {"SysText.listileTile", SysText::listileTile(QStringLiteral("x")).style(), 15, 15, 13},
        {"SysText.textButton", SysText::textButton(QStringLiteral("x")).style(), 14, 14, 12},
        {"SysTextStyles.simple", SysTextStyles::simple(), 13.5, 13.5, 11.5},
        {"SysTextStyles.title", SysTextStyles::title(), 20, 18, 18},
        {"SysTextStyles.input 12.5", SysTextStyles::input(12.5), 14.5, 14.5, 12.5},
        {"SysTextStyles.selectButtonStyle", SysTextStyles::selectButtonStyle(), 14, 14, 12.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Paired with kWidths by index: i = 1 means width 960 and at960. A further width needs a
        // further column here, or the loop reads past the end of this array.
        const double expected[] = {c.at1920, c.at960, c.at384};
        for (std::size_t i = 0; i < std::size(kWidths); ++i)
            EXPECT_DOUBLE_EQ(c.style.fontSizeAt(DesignScale::textScaleForWidth(kWidths[i])), expected[i])
                << "width " << kWidths[i];
    }
}

TEST(TypographyTest, FactoriesSetFamilyWeightAndAlignment) {
    struct Case {
        const char *name;
        AppText text;
        // A reference, so the string it names has to outlive the table.
        const QString &family;
        int weight;
        Qt::Alignment alignment;
        // No value means that the style must carry no colour of its own. A value is written as
        // 0xAARRGGBB, so 0xFFFF0000 is opaque red.
        std::optional<QRgb> color;
    };
    const Case cases[] = {
        {"simple", SysText::simple(QStringLiteral("a")), FontFamilies::regular, 400, Qt::AlignLeft, std::nullopt},
        {"simple bold centred",
         SysText::simple(
             QStringLiteral("a"),
             {.align = Qt::AlignHCenter, .color = QColor(Qt::red), .fontFamily = FontFamilies::bold, .weight = 700}),
         FontFamilies::bold, 700, Qt::AlignHCenter, 0xFFFF0000},
        {"title", SysText::title(QStringLiteral("a")), FontFamilies::medium, 400, Qt::AlignLeft, std::nullopt},
        {"pageTitle", SysText::pageTitle(QStringLiteral("a")), FontFamilies::medium, 700, Qt::AlignLeading,
         std::nullopt},
        {"cardTitle", SysText::cardTitle(QStringLiteral("a"), QColor(Qt::blue)), FontFamilies::medium, 700,
         Qt::AlignLeft, 0xFF0000FF},
        {"sectionTitle", SysText::sectionTitle(QStringLiteral("a")), FontFamilies::regular, 700, Qt::AlignLeft,
         std::nullopt},
        {"listileTile", SysText::listileTile(QStringLiteral("a")), FontFamilies::medium, 700, Qt::AlignLeading,
         std::nullopt},
        {"textButton", SysText::textButton(QStringLiteral("a")), FontFamilies::medium, 400, Qt::AlignHCenter,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TextStyle style = c.text.style();
        EXPECT_EQ(style.fontFamily, c.family);
        EXPECT_EQ(style.weight, c.weight);
        EXPECT_EQ(c.text.alignment, c.alignment);
        // No row of the table passes an overflow, so this is the factories' default.
        EXPECT_EQ(style.overflow, TextOverflow::ellipsis);
        // Must stop the test on a mismatch: the next check dereferences the style's colour, which
        // would be undefined if only the table had one.
        ASSERT_EQ(style.color.has_value(), c.color.has_value());
        if (c.color) {
            EXPECT_EQ(style.color->rgba(), *c.color);
        }
    }
    // A given overflow and line height are kept.
    const AppText clipped =
        SysText::simple(QStringLiteral("a"), {.height = 1.25, .maxLines = 2, .overflow = TextOverflow::clip});
    // Clip differs from the ellipsis seen in the table above, so this fails if the given option is
    // dropped.
    EXPECT_EQ(clipped.style().overflow, TextOverflow::clip);
    EXPECT_EQ(clipped.style().height, 1.25);
    EXPECT_EQ(clipped.maxLines, 2);
}

TEST(TypographyTest, TextRolesAtTheThreeWidths) {
    // role: AppTextSizes value at 1920, 960, 384; then the theme's final font size at each.
    struct Case {
        TextRole role;
        // The two columns are checked apart because they can differ: titleMedium has the value 14
        // at width 960, but the theme's final font size there is 15.
        double value[3];
        double font[3];
    };
    const Case cases[] = {
        {TextRole::displayLarge, {32, 28, 28}, {32, 28, 28}},   {TextRole::displayMedium, {26, 24, 24}, {28, 24, 24}},
        {TextRole::displaySmall, {22, 20, 20}, {24, 20, 20}},   {TextRole::headlineLarge, {20, 18, 18}, {22, 18, 18}},
        {TextRole::headlineMedium, {18, 16, 16}, {20, 16, 16}}, {TextRole::headlineSmall, {16, 14, 14}, {18, 15, 14}},
        {TextRole::titleLarge, {17, 16, 16}, {19, 16, 16}},     {TextRole::titleMedium, {15, 14, 14}, {17, 15, 14}},
        {TextRole::titleSmall, {13, 13, 13}, {15, 15, 13}},     {TextRole::bodyLarge, {16, 15, 15}, {18, 15, 15}},
        {TextRole::bodyMedium, {14, 13, 13}, {16, 15, 13}},     {TextRole::bodySmall, {13, 12, 12}, {15, 14, 12}},
        {TextRole::labelLarge, {13, 12, 12}, {15, 14, 12}},     {TextRole::labelMedium, {12, 11, 11}, {14, 13, 11}},
        {TextRole::labelSmall, {11, 10, 10}, {13, 12, 10}},
    };
    // A role added to AppTextSizes without a row here fails at once instead of going untested.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(AppTextSizes::kRoleCount));
    // Both modes are held to the same sizes, family and weight; the colour is what differs.
    for (const bool dark : {false, true}) {
        const ThemeData theme = Themes::forMode(dark);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(AppTextSizes::name(c.role)) + (dark ? " dark" : " light"));
            for (std::size_t i = 0; i < std::size(kWidths); ++i) {
                const double scale = DesignScale::textScaleForWidth(kWidths[i]);
                EXPECT_DOUBLE_EQ(AppTextSizes::valueAt(c.role, scale), c.value[i]) << "width " << kWidths[i];
                // The same scale goes into textRole and into fontSizeAt below, so the result
                // doesn't depend on the width DesignScale currently follows.
                const TextStyle style = theme.textRole(c.role, scale);
                EXPECT_DOUBLE_EQ(style.fontSizeAt(scale), c.font[i]) << "width " << kWidths[i];
                EXPECT_EQ(style.fontFamily, FontFamilies::regular);
                EXPECT_EQ(style.weight, 400);
                // Opaque white on dark; on light, black with alpha 0xDD, which is 221 of 255 or
                // about 87 percent.
                EXPECT_EQ(style.color->rgba(), dark ? 0xFFFFFFFFu : 0xDD000000u);
            }
        }
    }
}

TEST(TypographyTest, ScaleFollowsTheFollowedWidth) {
    DesignScale &scale = DesignScale::instance();
    // Needed for the count below. Starting from 1920, the first step of the loop changes nothing
    // and two signals are due; from another width all three steps signal.
    const double before = DesignScale::windowWidth();
    int changes = 0;
    // The lambda holds a reference to a local counter, so the connection has to be cut before this
    // test returns.
    const auto connection = QObject::connect(&scale, &DesignScale::scaleChanged, [&changes] { ++changes; });
    for (const double width : kWidths) {
        scale.setWindowWidth(width);
        EXPECT_DOUBLE_EQ(DesignScale::textScale(), width / 1920.0);
        // Width 960 gives the scale 0.5 and turns 30 into 15; width 384 gives 0.2 and 6.
        EXPECT_DOUBLE_EQ(DesignScale::scaled(30), 30 * width / 1920.0);
    }
    scale.setWindowWidth(384); // no change, no signal
    scale.setWindowWidth(0);   // a collapsed window keeps the last scale
    EXPECT_EQ(changes, before == 1920 ? 2 : 3);
    // The scale is still 0.2 from width 384, below the lower bound, so the bound itself comes
    // back.
    EXPECT_DOUBLE_EQ(DesignScale::clampedScale(0.8, 1.0), 0.8);
    QObject::disconnect(connection);
    // Comes after the disconnect, so it isn't counted. The next check relies on this width because
    // font() takes no scale, and later tests in the same process find the design width again.
    scale.setWindowWidth(1920);
    // The font of a style at the current scale: the size rounded to whole pixels.
    EXPECT_EQ(SysText::pageTitle(QStringLiteral("x")).style().font().pixelSize(), 24);
    // Here the scale is passed in, so the followed width of 1920 plays no part: the size is 12.5
    // at 384 and rounds up to 13.
    EXPECT_EQ(SysTextStyles::input(12.5).fontAt(DesignScale::textScaleForWidth(384)).pixelSize(), 13);
}

TEST(TypographyTest, TheThreeBundledCutsRegisterAndDraw) {
    EXPECT_TRUE(AppFonts::registerFonts().isEmpty());
    EXPECT_TRUE(AppFonts::registerFonts().isEmpty()); // a second call changes nothing
    const QStringList families = QFontDatabase::families();
    // Carried from one cut to the next, so the loop must go from the lightest to the heaviest.
    int previousInk = 0;
    for (const QString &family : {FontFamilies::regular, FontFamilies::medium, FontFamilies::bold}) {
        SCOPED_TRACE(family.toStdString());
        ASSERT_TRUE(families.contains(family));
        QFont font(family);
        // Set in pixels, so the ink count doesn't vary with the screen's resolution setting.
        font.setPixelSize(40);
        // QFontInfo tells which font was really matched. Qt quietly substitutes another one for a
        // family it can't find, and the drawing below would then measure the wrong font.
        EXPECT_EQ(QFontInfo(font).family(), family);
        EXPECT_TRUE(QFontMetrics(font).inFont(QChar(0x00F1))); // ñ
        // The cut draws: heavier cuts leave more ink on the same text.
        QImage image(400, 60, QImage::Format_ARGB32);
        // A new QImage has undefined pixels; without the fill, leftover memory could count as ink.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Sincronización"));
        painter.end();
        // A pixel counts when its grey value is under 128, so the faint outer edge of smoothed
        // glyphs is left out.
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        // The image has 400 x 60 = 24000 pixels; 500 is a low floor, about 2 percent, that catches
        // a blank drawing before the cuts are compared.
        EXPECT_GT(ink, 500);
        EXPECT_GT(ink, previousInk);
        previousInk = ink;
    }
}

} // namespace
} // namespace corvane
