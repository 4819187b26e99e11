#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace corvane {

class DateHelpers {
public:
    // "dd/MM/yy  HH:mm" (two blanks) in the date's own time zone: "05/03/24  14:07".
    // An invalid date gives "".
    static QString getStringDate(const QDateTime &date);
    // Today's local date as "yyyyMMdd" (names the external service's daily log file).
    static QString simpleDate();
    static QString simpleDate(const QDate &day);
};

} // namespace corvane
