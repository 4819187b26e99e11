#pragma once

#include <QColor>

#include <array>

namespace corvane {

// A colour with its lighter and darker shades (50, 100, 200 ... 900), so a caller can take
// the shade it needs; the main shade is 500.
class ColorFamily {
public:
    static constexpr std::array<int, 10> kShades = {50, 100, 200, 300, 400, 500, 600, 700, 800, 900};

    explicit ColorFamily(const std::array<QRgb, 10> &shades)
        : m_shades(shades) {}

    QColor main() const { return shade(500); }
    // The named shade; an unknown shade gives the main one.
    QColor shade(int value) const;

    static const ColorFamily &orange();
    static const ColorFamily &green();
    static const ColorFamily &red();
    static const ColorFamily &grey();

    bool operator==(const ColorFamily &other) const { return m_shades == other.m_shades; }

private:
    std::array<QRgb, 10> m_shades;
};

} // namespace corvane
