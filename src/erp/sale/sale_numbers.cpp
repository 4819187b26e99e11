#include "erp/sale/sale_numbers.h"

#include "core/json/json.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace corvane::SaleNumbers {

double roundTo(double x) {
    return std::round(x * 100.0) / 100.0;
}

QString realText(double x) {
    if (std::isnan(x))
        return QStringLiteral("NaN");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The JSON writer gives the shortest round-trip form and keeps ".0" on whole values.
    return QString::fromStdString(Json(x).dump());
}

namespace {

// Cents as digits ("12345" for 123.45): the exact value of |x| times 100, rounded half up.
std::string centsDigits(double x) {
    if constexpr (std::numeric_limits<long double>::digits >= 64) {
        // A double times 100 needs at most 60 significant bits: exact in an 80-bit long double,
        // and so is the fraction left after the whole cents.
        if (std::fabs(x) < 1e15) {
            const long double scaled = std::fabs(static_cast<long double>(x)) * 100.0L;
            long double whole = std::floor(scaled);
            if (scaled - whole >= 0.5L)
                whole += 1.0L;
            std::string digits = std::to_string(static_cast<unsigned long long>(whole));
            return digits.size() < 3 ? std::string(3 - digits.size(), '0') + digits : digits;
        }
    }
    return {};
}

} // namespace

QString fixed2(double x) {
    if (!std::isfinite(x))
        return realText(x);
    if (const std::string cents = centsDigits(x); !cents.empty()) {
        std::string text = cents.substr(0, cents.size() - 2) + "." + cents.substr(cents.size() - 2);
        if (x < 0)
            text.insert(text.begin(), '-');
        return QString::fromStdString(text);
    }
    // Every finite double has a finite decimal expansion (at most 1074 fractional digits);
    // print all of it so that rounding works on the exact value, not on a rounded print.
    std::vector<char> buffer(1500);
    std::snprintf(buffer.data(), buffer.size(), "%.1100f", std::fabs(x));
    std::string digits(buffer.data());
    const std::size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string cents = digits.substr(point + 1, 2);
    const bool roundUp = digits[point + 3] >= '5'; // the rest is at least half a cent
    std::string number = whole + cents;            // value in cents, as digits
    if (roundUp) {
        int i = int(number.size()) - 1;
        while (i >= 0 && number[std::size_t(i)] == '9') {
            number[std::size_t(i)] = '0';
            --i;
        }
        if (i < 0)
            number.insert(number.begin(), '1');
        else
            ++number[std::size_t(i)];
    }
    std::string text = number.substr(0, number.size() - 2) + "." + number.substr(number.size() - 2);
    if (x < 0)
        text.insert(text.begin(), '-');
    return QString::fromStdString(text);
}

double readNumber(const QString &text, bool *ok) {
    bool parsed = false;
    const double value = text.trimmed().toDouble(&parsed);
    if (ok)
        *ok = parsed;
    return parsed ? value : 0.0;
}

} // namespace corvane::SaleNumbers
