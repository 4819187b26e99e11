#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace corvane {

// Colours spelled as hexadecimal text.
class HexColor {
public:
    // Six or seven characters get full opacity in front; the first "#" is dropped; the rest
    // is read as a hexadecimal number whose four bytes, highest first, are alpha, red, green
    // and blue. Nothing when a character is not a hexadecimal digit or the text is empty.
    static std::optional<QColor> fromHex(const QString &text);
};

} // namespace corvane
