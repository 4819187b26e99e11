#pragma once

#include <QDate>
#include <QString>

namespace corvane {

// Firebird's paging clause for a page counted from 1: " ROWS <first> TO <last>". A size
// below 1 counts as 20 and a page below 1 as page 1.
QString firebirdRowsClause(qint64 pageSize, qint64 page);

// A real as the log lines show it: always with a decimal point (12.0, 12.5, 0.1).
QString firebirdRealText(double value);

// A quoted timestamp literal for the start (00:00:00) or the end of a day, from the date's
// own fields: '2024-03-05 00:00:00', '2024-03-05 23:59:59.9999' (the last instant Firebird
// can store, so that an order at 23:59:59.5 is still inside its day).
QString firebirdDayBound(const QDate &day, bool endOfDay);

} // namespace corvane
