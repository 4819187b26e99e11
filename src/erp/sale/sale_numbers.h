#pragma once

#include <QString>

namespace corvane {

// Number rules of the ERP sale document.
namespace SaleNumbers {

// Two-decimal rounding: x times 100 in double precision, rounded to the nearest whole number
// with halves away from zero, divided by 100 (0.125 gives 0.13, -0.125 gives -0.13).
double roundTo(double x);

// The shortest decimal text that reads back to the same double, with a fractional part for
// whole values: 2.0, 1.5, 0.1, 1e+21. Not-finite values give "NaN", "Infinity", "-Infinity".
QString realText(double x);

// Fixed-point text with exactly two decimals, correctly rounded from the double's exact binary
// value, an exact tie going away from zero: 12.5 gives "12.50", 0.125 gives "0.13", 1.005
// (stored as 1.00499999...) gives "1.00". Not-finite values as realText.
QString fixed2(double x);

// A decimal text read back as a double; none (std::nullopt semantics through ok) when it does
// not read.
double readNumber(const QString &text, bool *ok = nullptr);

} // namespace SaleNumbers

} // namespace corvane
