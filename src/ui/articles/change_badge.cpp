/*
 * Compares a previous and a current value and formats numbers as badge texts, in static functions
 * that share no state.
 */
#include "ui/articles/change_badge.h"

#include <QLocale>

#include <cmath>

namespace corvane {

QString ChangeBadge::sign(std::optional<double> previous, std::optional<double> current) {
    const double prev = previous.value_or(0.0);
    const double cur = current.value_or(0.0);
    if (prev < cur)
        return QStringLiteral("+");
    if (prev > cur)
        return QStringLiteral("-");
    return QStringLiteral("=");
}

double ChangeBadge::difference(std::optional<double> previous, std::optional<double> current) {
    const double prev = previous.value_or(0.0);
    const double cur = current.value_or(0.0);
    // Equal infinities need this early return, because subtracting them would give NaN.
    if (prev == cur)
        return 0.0;
    return std::fabs(prev - cur);
}

QString ChangeBadge::plainNumber(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0.0)
        value = 0.0; // no "-0.0"
    // The 'f' format never uses an exponent, and the shortest precision leaves whole numbers
    // without a point, so 15 arrives as "15" and gets its ".0" below.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString ChangeBadge::cut(const QString &typeChange) {
    const qsizetype first = typeChange.indexOf(QLatin1Char('.'));
    if (first < 0)
        return typeChange;
    const qsizetype second = typeChange.indexOf(QLatin1Char('.'), first + 1);
    // A length of -1 takes the rest of the text. For "1.23456.7" the part between is "23456", and
    // the result is "1.2345".
    const QString between = typeChange.mid(first + 1, second < 0 ? -1 : second - first - 1);
    return typeChange.left(first) + QLatin1Char('.') + between.left(4);
}

} // namespace corvane
