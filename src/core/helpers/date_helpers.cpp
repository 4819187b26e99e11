/*
 * Formats dates as fixed-pattern text; the form without arguments supplies the local clock's
 * current day.
 */
#include "core/helpers/date_helpers.h"

namespace corvane {

QString DateHelpers::getStringDate(const QDateTime &date) {
    if (!date.isValid())
        return QString();
    return date.toString(QStringLiteral("dd/MM/yy  HH:mm"));
}

QString DateHelpers::simpleDate() {
    return simpleDate(QDate::currentDate());
}

// An invalid day gives an empty text.
QString DateHelpers::simpleDate(const QDate &day) {
    return day.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace corvane
