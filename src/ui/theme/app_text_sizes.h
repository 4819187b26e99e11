#pragma once

#include <array>

namespace corvane {

// The fifteen text roles of the themes.
enum class TextRole {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

// One size per text role: the base scaled by the window, held between a minimum and a maximum.
class AppTextSizes {
public:
    struct Bounds {
        double base;
        double minimum;
        double maximum;
    };
    static constexpr int kRoleCount = 15;

    static Bounds bounds(TextRole role);
    static double valueAt(TextRole role, double textScale);
    // At the current window's scale.
    static double value(TextRole role);
    static const char *name(TextRole role);
    static std::array<TextRole, kRoleCount> roles();
};

} // namespace corvane
