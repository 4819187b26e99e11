/*
 * Reduces the text to bare digits, checks them, and takes the low 32 bits of the parsed number as
 * the colour.
 */
#include "ui/theme/hex_color.h"

namespace corvane {

std::optional<QColor> HexColor::fromHex(const QString &text) {
    QString digits = text;
    // The "#" still counts here: "#1A2B3C" has seven characters and becomes "ff#1A2B3C", then
    // "ff1A2B3C".
    if (digits.size() == 6 || digits.size() == 7)
        digits.prepend(QStringLiteral("ff"));
    const qsizetype hash = digits.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        digits.remove(hash, 1);
    if (digits.isEmpty() || digits.size() > 16)
        return std::nullopt;
    // toULongLong alone would also accept a 0x prefix or blanks around the number.
    for (const QChar c : digits) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(static_cast<QRgb>(value & 0xFFFFFFFFull));
}

} // namespace corvane
