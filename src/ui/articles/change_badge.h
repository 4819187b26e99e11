#pragma once

#include <QString>

#include <optional>

namespace corvane {

// The change badge of a price or stock: the sign of the change from the last synchronised value
// to the current one and its size, as the article table and the detail dialogs draw it.
class ChangeBadge {
public:
    // "+" when previous < current, "-" when previous > current, "=" otherwise (equal, or a value
    // that is not a number). Absent values count as 0.
    static QString sign(std::optional<double> previous, std::optional<double> current);
    // |previous - current|, absent values counting as 0; 0 when they are equal.
    static double difference(std::optional<double> previous, std::optional<double> current);
    // The shortest decimal text that reads back as the same value, always with a fractional
    // part: 15 is "15.0", 2.5 is "2.5".
    static QString plainNumber(double value);
    // The text drawn inside a badge: with a ".", the part before the first ".", a "." and at
    // most four characters of what lies between the first and a second "." (0.30000000000000004
    // becomes "0.3000"); other texts unchanged.
    static QString cut(const QString &typeChange);
};

} // namespace corvane
