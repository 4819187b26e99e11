#pragma once

namespace corvane {

// The insets and gaps of a page frame, from the width the page is given: they grow from
// narrow (below 480) through 768 to wide (1024 and more), in a straight line between.
struct PageMetrics {
    static constexpr double kNarrowBelow = 768;

    double insetH = 0;
    double insetV = 0;
    double gap = 0;
    bool stretch = false; // sections take the column's full width
    bool narrow = false;  // the synchronisation bar shows icons only

    static PageMetrics forWidth(double width, double spacing);
    // a below 480, b at 768, c from 1024; a straight line between (c when width is no number).
    static double lerpByWidth(double width, double a, double b, double c);
    // a + (b - a) * t with t held to 0..1.
    static double lerp(double a, double b, double t);
};

} // namespace corvane
