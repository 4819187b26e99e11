#include "core/helpers/general_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

// Truncates toward zero into a 64-bit whole number, clamping values beyond its range.
qint64 truncToInt(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9223372036854775807.0; // 2^63
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

qint64 share(double stock, double quantity) {
    if (std::isnan(stock))
        stock = 0.0;
    if (quantity < 1.0)
        return truncToInt(stock / quantity); // 0 < quantity < 1: in reals, never a division by zero
    const qint64 s = truncToInt(stock);
    const qint64 q = truncToInt(quantity); // at least 1
    return s / q;                          // whole-number division truncates toward zero
}

} // namespace

qint64 GeneralHelpers::calculateEstimatedPackageExistence(const std::vector<std::pair<double, double>> &components) {
    std::optional<qint64> smallest;
    for (const auto &[stock, quantity] : components) {
        if (!(quantity > 0.0)) // also skips a quantity that is not a number
            continue;
        const qint64 s = share(stock, quantity);
        smallest = smallest ? std::min(*smallest, s) : s;
    }
    return smallest.value_or(0);
}

QString GeneralHelpers::buildPaginationText(qint64 count, qint64 page, qint64 size, qint64 total, bool omitTotal) {
    if (total == 0)
        return QStringLiteral("Sin resultados");
    const qint64 offset = (page - 1) * size;
    QString text = QString::number(offset + 1) + QLatin1Char('-') + QString::number(offset + count);
    if (!omitTotal)
        text += QStringLiteral(" de ") + QString::number(total);
    return text;
}

} // namespace corvane
