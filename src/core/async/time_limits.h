#pragma once

#include <chrono>

namespace corvane {

// Time limits of network calls (120 s, 300 s...) keep their production values in the code;
// tests shorten all of them at once through the scale.
class TimeLimits {
public:
    // `limit` times the scale, at least 1 ms for a positive limit; 0 stays 0 (no limit).
    static std::chrono::milliseconds scaled(std::chrono::milliseconds limit);
    static double scale();
    static void setScaleForTests(double scale); // 1 restores production values
};

} // namespace corvane
