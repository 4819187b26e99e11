#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane {

// The one date-time reader and writer of the program.
class DateTimeText {
public:
    // "YYYY-MM-DDTHH:MM:SS.mmm", plus "Z" only for UTC values.
    static QString write(const QDateTime &value);
    // Lenient ISO-8601: date only, "T" or blank separator, optional fraction (any digits),
    // "Z" or an offset give a UTC value, none gives a local value. Empty on anything else.
    static std::optional<QDateTime> parse(const QString &text);
};

} // namespace corvane
