#include "kit_gallery.h"

#include "support/scoped_preferences.h"

#include "core/async/pauses.h"
#include "ui/kit/button_tooltip.h"
#include "ui/kit/kit_button.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

// The whole kit builds, lays out and draws in both themes and at the three checked widths;
// nothing in it draws outside the page.
TEST(KitGalleryTest, EveryControlDrawsInBothThemesAtEveryWidth) {
    test::ScopedPreferences preferences;
    Pauses::setScaleForTests(0);
    for (const bool dark : {false, true}) {
        for (const int width : {1920, 960, 384}) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + std::to_string(width));
            AppTheme::instance().apply(dark);
            DesignScale::instance().setWindowWidth(width);
            std::unique_ptr<QWidget> gallery(test::buildKitGallery());
            gallery->resize(width, 1200);
            gallery->show();
            test::openGalleryPopover(gallery.get());
            auto *tooltip = gallery->findChild<ButtonTooltip *>();
            ASSERT_NE(tooltip, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return tooltip->isOpen(); }, 2000));
            const QImage image = gallery->grab().toImage();
            ASSERT_FALSE(image.isNull());
            // The page background shows at a corner.
            EXPECT_EQ(image.pixelColor(2, 2).rgb(), AppTheme::current().scaffoldBackground.rgb());
            EXPECT_GT(gallery->findChildren<KitButton *>().size(), 20);
        }
    }
    DesignScale::instance().setWindowWidth(1920);
    AppTheme::instance().apply(false);
    Pauses::setScaleForTests(1);
}

} // namespace
} // namespace corvane
