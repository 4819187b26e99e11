/*
 * Turns a width into the frame's measures by straight-line steps; for 624, halfway from 480 to
 * 768, insetH is 6 + (14 - 6) * 0.5 = 10.
 */
#include "ui/shell/page_metrics.h"

#include <algorithm>
#include <cmath>

namespace corvane {

double PageMetrics::lerp(double a, double b, double t) {
    return a + (b - a) * std::clamp(t, 0.0, 1.0);
}

double PageMetrics::lerpByWidth(double width, double a, double b, double c) {
    if (std::isnan(width))
        return c;
    if (width < 480)
        return a;
    if (width < 768)
        return lerp(a, b, (width - 480) / 288);
    if (width < 1024)
        return lerp(b, c, (width - 768) / 256);
    return c;
}

PageMetrics PageMetrics::forWidth(double width, double spacing) {
    PageMetrics m;
    m.insetH = lerpByWidth(width, 6, 14, 22);
    m.insetV = lerpByWidth(width, 8, 14, 18);
    m.gap = lerpByWidth(width, spacing, spacing + 4, spacing + 8);
    // The negated test makes a width that is no number count as wide, as lerpByWidth() does.
    m.stretch = !(width < 1024);
    m.narrow = width < kNarrowBelow;
    return m;
}

} // namespace corvane
