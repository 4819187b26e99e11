/*
 * Turns SQL names, reals, date-times and variant values into text, and converts date-times to and
 * from epoch seconds. valueText picks the form by the variant's type and hands reals and
 * date-times to the two formatters above it.
 */
#include "store/sqlite/sql_text.h"

#include <QLocale>

#include <cmath>

namespace corvane {

QString quoteIdentifier(const QString &name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString formatDouble(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Whole values below 1e21 print without an exponent, so 5 gives "5.0"; 1e21 itself falls
    // through and comes out in exponent form.
    if (value == std::trunc(value) && std::fabs(value) < 1e21) {
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString formatDateTimeText(const QDateTime &value) {
    if (!value.isValid())
        return QStringLiteral("null");
    QString text = value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (value.timeSpec() == Qt::UTC)
        text += QLatin1Char('Z');
    return text;
}

qint64 toEpochSeconds(const QDateTime &value) {
    // Integer division truncates toward zero: 1999 ms gives 1, and -1500 ms gives -1.
    return value.toMSecsSinceEpoch() / 1000;
}

QDateTime fromEpochSeconds(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
}

QString valueText(const QVariant &value) {
    // Tested before the type, since a typed null would otherwise print as its type's default
    // value.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return formatDouble(value.toDouble());
    case QMetaType::QDateTime:
        return formatDateTimeText(value.toDateTime());
    default:
        break;
    }
    return value.toString();
}

} // namespace corvane
