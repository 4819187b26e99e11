#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace corvane {

// "name" with inner quotes doubled.
QString quoteIdentifier(const QString &name);

// A real as the store's texts show it: always with a decimal point for whole values
// (5 gives "5.0"), the shortest exact digits otherwise.
QString formatDouble(double value);

// A date-time as row texts show it: "2025-03-04 05:06:07.000", "Z" appended for UTC.
QString formatDateTimeText(const QDateTime &value);

// Whole seconds since the Unix epoch; the fraction of a second is dropped.
qint64 toEpochSeconds(const QDateTime &value);
// The local date-time of an epoch second.
QDateTime fromEpochSeconds(qint64 seconds);

// The text form of one value inside a row's text ("null" for an absent value).
QString valueText(const QVariant &value);

template <typename T> QString valueText(const std::optional<T> &value) {
    return value ? valueText(QVariant::fromValue(*value)) : QStringLiteral("null");
}

} // namespace corvane
