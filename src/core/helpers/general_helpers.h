#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <ranges>
#include <utility>
#include <vector>

namespace corvane {

namespace detail {
inline double packageValue(double value) {
    return value;
}
template <typename T> double packageValue(const std::optional<T> &value) {
    return value ? double(*value) : 0.0;
}
} // namespace detail

// Anything with a stock `existencias` and a quantity in the package `cantidadPaquete`, each a
// number or an optional number (absent counts as 0): an Articulo, for one.
template <typename T>
concept PackageComponent = requires(const T &c) {
    detail::packageValue(c.existencias);
    detail::packageValue(c.cantidadPaquete);
};

class GeneralHelpers {
public:
    // Whole number of packages the components' stock allows, given (existencias,
    // cantidadPaquete) per component: the smallest share over the components whose quantity is
    // above 0; 0 for an empty list or when every quantity is 0 or less.
    //
    // For a quantity of 1 or more the share is trunc(stock) / trunc(quantity) with truncation
    // toward zero (stock 7.9, quantity 2 gives 3; stock -3.5, quantity 2 gives -1). A quantity
    // strictly between 0 and 1 would truncate to 0; its share is instead the stock divided by
    // the quantity in reals, truncated toward zero (stock 3, quantity 0.5 gives 6; stock 1.2,
    // quantity 0.25 gives 4). A stock that is not a number counts as 0; shares beyond the range
    // of a 64-bit whole number are clamped to it.
    static qint64 calculateEstimatedPackageExistence(const std::vector<std::pair<double, double>> &components);

    template <std::ranges::input_range R>
    requires PackageComponent<std::ranges::range_value_t<R>>
    static qint64 calculateEstimatedPackageExistence(const R &components) {
        std::vector<std::pair<double, double>> values;
        for (const auto &c : components)
            values.emplace_back(detail::packageValue(c.existencias), detail::packageValue(c.cantidadPaquete));
        return calculateEstimatedPackageExistence(values);
    }

    // The label of a list's pagination bar: "Sin resultados" when total is 0, else
    // "first-last de total" ("21-40 de 135"), without " de total" when omitTotal is set.
    // page counts from 1.
    static QString buildPaginationText(qint64 count, qint64 page, qint64 size, qint64 total, bool omitTotal);
};

} // namespace corvane
