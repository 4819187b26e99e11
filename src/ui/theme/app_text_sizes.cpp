/*
 * Keeps one table of names and size limits for the text roles and computes a role's size from it,
 * at a given scale or at the one DesignScale reports.
 */
#include "ui/theme/app_text_sizes.h"

#include "ui/theme/design_scale.h"

#include <algorithm>

namespace corvane {

namespace {

struct RoleEntry {
    const char *name;
    AppTextSizes::Bounds bounds;
};

// Indexed by the numeric value of TextRole, so the rows must stay in the order of the enum. The
// numbers are base, minimum and maximum.
constexpr std::array<RoleEntry, AppTextSizes::kRoleCount> kRoles = {{
    {"displayLarge", {32, 28, 54}},
    {"displayMedium", {26, 24, 40}},
    {"displaySmall", {22, 20, 32}},
    {"headlineLarge", {20, 18, 28}},
    {"headlineMedium", {18, 16, 24}},
    {"headlineSmall", {16, 14, 20}},
    {"titleLarge", {17, 16, 22}},
    {"titleMedium", {15, 14, 18}},
    {"titleSmall", {13, 13, 16}},
    {"bodyLarge", {16, 15, 20}},
    {"bodyMedium", {14, 13, 18}},
    {"bodySmall", {13, 12, 16}},
    {"labelLarge", {13, 12, 15}},
    {"labelMedium", {12, 11, 14}},
    {"labelSmall", {11, 10, 13}},
}};

} // namespace

AppTextSizes::Bounds AppTextSizes::bounds(TextRole role) {
    return kRoles[static_cast<std::size_t>(role)].bounds;
}

double AppTextSizes::valueAt(TextRole role, double textScale) {
    const Bounds b = bounds(role);
    // For displayLarge (32, 28, 54), a scale of 1.5 gives 48, 2.0 gives 64 held to 54, and 0.5
    // gives 16 raised to 28.
    return std::clamp(b.base * textScale, b.minimum, b.maximum);
}

double AppTextSizes::value(TextRole role) {
    return valueAt(role, DesignScale::textScale());
}

const char *AppTextSizes::name(TextRole role) {
    return kRoles[static_cast<std::size_t>(role)].name;
}

std::array<TextRole, AppTextSizes::kRoleCount> AppTextSizes::roles() {
    std::array<TextRole, kRoleCount> all{};
    for (int i = 0; i < kRoleCount; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<TextRole>(i);
    return all;
}

} // namespace corvane
