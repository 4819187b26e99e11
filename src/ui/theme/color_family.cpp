/*
 * Looks up shades by name and provides four ready-made families. Each family is built on its first
 * use and then shared by reference for the rest of the run.
 */
#include "ui/theme/color_family.h"

namespace corvane {

// Finds the position of the value in kShades and takes the colour at the same position: 700 is at
// index 7. A value not in the list, such as 550, falls back to index 5, the 500 shade.
QColor ColorFamily::shade(int value) const {
    for (std::size_t i = 0; i < kShades.size(); ++i) {
        if (kShades[i] == value)
            return QColor::fromRgba(m_shades[i]);
    }
    return QColor::fromRgba(m_shades[5]);
}

const ColorFamily &ColorFamily::orange() {
    // The ten colours must follow the order of kShades, from 50 to 900.
    static const ColorFamily family({0xFFFFF3E0, 0xFFFFE0B2, 0xFFFFCC80, 0xFFFFB74D, 0xFFFFA726, 0xFFFF9800, 0xFFFB8C00,
                                     0xFFF57C00, 0xFFEF6C00, 0xFFE65100});
    return family;
}

const ColorFamily &ColorFamily::green() {
    static const ColorFamily family({0xFFE8F5E9, 0xFFC8E6C9, 0xFFA5D6A7, 0xFF81C784, 0xFF66BB6A, 0xFF4CAF50, 0xFF43A047,
                                     0xFF388E3C, 0xFF2E7D32, 0xFF1B5E20});
    return family;
}

const ColorFamily &ColorFamily::red() {
    static const ColorFamily family({0xFFFFEBEE, 0xFFFFCDD2, 0xFFEF9A9A, 0xFFE57373, 0xFFEF5350, 0xFFF44336, 0xFFE53935,
                                     0xFFD32F2F, 0xFFC62828, 0xFFB71C1C});
    return family;
}

const ColorFamily &ColorFamily::grey() {
    static const ColorFamily family({0xFFFAFAFA, 0xFFF5F5F5, 0xFFEEEEEE, 0xFFE0E0E0, 0xFFBDBDBD, 0xFF9E9E9E, 0xFF757575,
                                     0xFF616161, 0xFF424242, 0xFF212121});
    return family;
}

} // namespace corvane
