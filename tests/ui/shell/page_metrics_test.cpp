/*
 * Checks the page layout numbers computed from a width, and the interpolation helper, as plain
 * values with no widget built.
 */
#include "ui/shell/page_metrics.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The width rule at its breakpoints and between them (base gap 10).
TEST(PageMetricsTest, InsetsAndGapsFollowTheWidth) {
    struct Case {
        double width;
        double insetH, insetV, gap;
        bool stretch, narrow;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Halfway from 480 to 768, width 624 gives insetH 6 + 0.5 * 8 = 10; 1023 is 255/256 of the way
    // from 768 to 1024, so 14 + 8 * 0.996 = 21.969. NaN must land on the same values as the widest
    // pages.
    const Case cases[] = {
        {0, 6, 8, 10, false, true},
        {479, 6, 8, 10, false, true},
        {480, 6, 8, 10, false, true},
        {624, 10, 11, 12, false, true},
        {767.9, 13.997, 13.998, 13.999, false, true},
        {768, 14, 14, 14, false, false},
        {896, 18, 16, 16, false, false},
        {1023, 21.969, 17.984, 17.984, false, false},
        {1024, 22, 18, 18, true, false},
        {4000, 22, 18, 18, true, false},
        {nan, 22, 18, 18, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        const PageMetrics m = PageMetrics::forWidth(c.width, 10);
        EXPECT_NEAR(m.insetH, c.insetH, 0.001);
        EXPECT_NEAR(m.insetV, c.insetV, 0.001);
        EXPECT_NEAR(m.gap, c.gap, 0.001);
        EXPECT_EQ(m.stretch, c.stretch);
        EXPECT_EQ(m.narrow, c.narrow);
    }
}

// A fraction outside 0 to 1 is clamped: 3 yields the end value 6, not 2 + 4 * 3 = 14.
TEST(PageMetricsTest, LerpHoldsItsFraction) {
    EXPECT_DOUBLE_EQ(PageMetrics::lerp(2, 6, -1), 2);
    EXPECT_DOUBLE_EQ(PageMetrics::lerp(2, 6, 0.5), 4);
    EXPECT_DOUBLE_EQ(PageMetrics::lerp(2, 6, 3), 6);
}

} // namespace
} // namespace corvane
