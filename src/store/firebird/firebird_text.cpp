/*
 * Turns plain values into pieces of Firebird text: a paging clause, a real number and a quoted day
 * bound, none of them touching a database.
 */
#include "store/firebird/firebird_text.h"

#include <QLocale>

#include <cmath>

namespace corvane {

QString firebirdRowsClause(qint64 pageSize, qint64 page) {
    const qint64 size = pageSize < 1 ? 20 : pageSize;
    const qint64 number = page < 1 ? 1 : page;
    // Page 3 at size 20 gives offset 40, so the clause reads ROWS 41 TO 60, both ends included.
    const qint64 offset = size * (number - 1);
    return QStringLiteral(" ROWS %1 TO %2").arg(offset + 1).arg(offset + size);
}

QString firebirdRealText(double value) {
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NaN")
                                 : (value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    // Shortest digits that read back as the same double; 12 gives "12" and gets ".0" below.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString firebirdDayBound(const QDate &day, bool endOfDay) {
    return QStringLiteral("'%1-%2-%3 %4'")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(endOfDay ? QStringLiteral("23:59:59.9999") : QStringLiteral("00:00:00"));
}

} // namespace corvane
