/*
 * Compares, hashes and prints the row records without code per record type. Each record passes its
 * fields() tuple; the tuple functions walk it and pick an overload of equal, hashOf or text for
 * each element. Optionals unwrap to the overload for the value they hold, so a new field type
 * needs overloads that fit it.
 */
#pragma once

#include "store/sqlite/sql_text.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <tuple>
#include <utility>

// Equality, hash and text form of the row records, from each record's tuple of fields.
namespace corvane::rowFields {

inline QString text(qint64 value) {
    return QString::number(value);
}
inline QString text(double value) {
    return formatDouble(value);
}
inline QString text(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString text(const QString &value) {
    return value;
}
inline QString text(const QDateTime &value) {
    return formatDateTimeText(value);
}
template <typename T> QString text(const std::optional<T> &value) {
    return value ? text(*value) : QStringLiteral("null");
}

// Date-times are equal when they are the same instant in the same time zone.
inline bool equal(const QDateTime &a, const QDateTime &b) {
    // The operator == compares instants only, so 12:00 UTC and 14:00 at +02:00 pass it; their
    // offsets, 0 and 7200 seconds, then make them unequal.
    return a == b && a.timeSpec() == b.timeSpec() && a.offsetFromUtc() == b.offsetFromUtc();
}
template <typename T> bool equal(const T &a, const T &b) {
    return a == b;
}
template <typename T> bool equal(const std::optional<T> &a, const std::optional<T> &b) {
    if (a.has_value() != b.has_value())
        return false;
    // Both sides agree on having a value here, so two empty optionals are equal and neither is
    // dereferenced.
    return !a || equal(*a, *b);
}

template <typename T> size_t hashOf(const T &value, size_t seed) {
    using ::qHash; // the row records' own qHash in this namespace would hide Qt's
    return qHash(value, seed);
}
template <typename T> size_t hashOf(const std::optional<T> &value, size_t seed) {
    return value ? hashOf(*value, seed) : seed;
}

template <typename Tuple, size_t... I> bool allEqual(const Tuple &a, const Tuple &b, std::index_sequence<I...>) {
    // The fold stops at the first unequal pair.
    return (equal(std::get<I>(a), std::get<I>(b)) && ...);
}

template <typename... T> bool tupleEqual(const std::tuple<T...> &a, const std::tuple<T...> &b) {
    return allEqual(a, b, std::index_sequence_for<T...>{});
}

template <typename... T> size_t tupleHash(const std::tuple<T...> &fields, size_t seed) {
    QtPrivate::QHashCombine combine;
    // Fields are folded into the seed from left to right, so their order affects the result. An
    // empty optional contributes 0, the seed passed here.
    std::apply([&](const auto &...field) { ((seed = combine(seed, hashOf(field, 0))), ...); }, fields);
    return seed;
}

// "ClassName(field: value, ...)"; a field named in `hidden` shows *** when it has a value.
template <size_t N, typename... T>
QString tupleText(const QString &className, const std::array<const char *, N> &names, const std::tuple<T...> &fields,
                  const QStringList &hidden = {}) {
    // Catches a field added to only one of the two lists at compile time, but not a difference in
    // order.
    static_assert(N == sizeof...(T));
    QStringList parts;
    size_t i = 0;
    // The comma fold runs in tuple order, which keeps i on the name of the current field.
    std::apply(
        [&](const auto &...field) {
            ((parts << QString::fromLatin1(names[i]) + QStringLiteral(": ") +
                           (hidden.contains(QString::fromLatin1(names[i])) && text(field) != QStringLiteral("null")
                                ? QStringLiteral("***")
                                : text(field)),
              ++i),
             ...);
        },
        fields);
    return className + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace corvane::rowFields
