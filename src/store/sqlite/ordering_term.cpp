/*
 * Builds ORDER BY text from columns checked against their table, so a misspelt name fails while
 * the query is being built.
 */
#include "store/sqlite/ordering_term.h"

#include <QStringList>

namespace corvane {

OrderingTerm termAsc(const SqlTable &table, const QString &column) {
    table.column(column); // an unknown column fails here, not in SQLite
    return OrderingTerm{table.qualified(column), false};
}

OrderingTerm termDesc(const SqlTable &table, const QString &column) {
    table.column(column);
    return OrderingTerm{table.qualified(column), true};
}

QString orderByClause(const std::vector<OrderingTerm> &terms) {
    if (terms.empty())
        return {};
    QStringList parts;
    for (const OrderingTerm &term : terms)
        parts << term.sql();
    // The leading space lets the clause be appended directly to a statement; two terms give "
    // ORDER BY a ASC, b DESC".
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

} // namespace corvane
