#pragma once

#include "store/sqlite/sql_table.h"

#include <QString>

#include <vector>

namespace corvane {

// One term of an ORDER BY: a qualified column, ascending or descending (plain ASC or
// DESC, no NULLS clause).
struct OrderingTerm {
    QString expression;
    bool descending = false;

    QString sql() const { return expression + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")); }
};

OrderingTerm termAsc(const SqlTable &table, const QString &column);
OrderingTerm termDesc(const SqlTable &table, const QString &column);

// " ORDER BY t1, t2" (empty for no term: SQLite's own order).
QString orderByClause(const std::vector<OrderingTerm> &terms);

} // namespace corvane
