/*
 * Describes a table once and derives from that its CREATE statement, its select list and the check
 * a row must pass before it is written. The name, columns and unique keys sit in one constant
 * block that copies of a table share, while the alias belongs to each copy. Creation uses the real
 * name and reading uses the alias. check() gathers the failures of all columns first and then
 * throws them as one error.
 */
#include "store/sqlite/sql_table.h"

#include "store/sqlite/partial_row.h"
#include "store/sqlite/sql_text.h"
#include "store/sqlite/sqlite_error.h"

#include <QHash>

namespace corvane {

namespace writeCheck {
QString requiredMessage() {
    return QStringLiteral("This value was required, but isn't present");
}
QString notNullableMessage() {
    return QStringLiteral(
        "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
}
QString minLengthMessage(int minimum) {
    return QStringLiteral("Must at least be ") + QString::number(minimum) + QStringLiteral(" characters long.");
}
QString maxLengthMessage(int maximum) {
    return QStringLiteral("Must at most be ") + QString::number(maximum) + QStringLiteral(" characters long.");
}
} // namespace writeCheck

namespace {

// Maps each column name to its position, in the same form that SqlRow takes as its name index.
std::shared_ptr<const QHash<QString, int>> columnIndexOf(const std::vector<SqlColumn> &columns) {
    auto index = std::make_shared<QHash<QString, int>>();
    for (size_t i = 0; i < columns.size(); ++i)
        index->insert(columns[i].name, int(i));
    return index;
}

} // namespace

// The columns are copied and not moved into the block, because columnIndexOf() reads them later in
// the same braced list and would find them empty. The alias starts as the table's name, read from
// m_shared since the parameter has been moved from; m_shared must therefore be declared before
// m_alias.
SqlTable::SqlTable(QString name, QString definitionClass, std::vector<SqlColumn> columns,
                   std::vector<QStringList> uniqueKeys)
    : m_shared(std::make_shared<const Shared>(
          Shared{std::move(name), std::move(definitionClass), columns, std::move(uniqueKeys), columnIndexOf(columns)}))
    , m_alias(m_shared->name) {}

// Cheap, since the copy points to the same column block; only the names used in queries change.
SqlTable SqlTable::aliased(const QString &alias) const {
    SqlTable copy = *this;
    copy.m_alias = alias;
    return copy;
}

// Compares names exactly, case included, and answers -1 for an unknown column.
int SqlTable::indexOf(const QString &column) const {
    const auto &cols = m_shared->columns;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (cols[i].name == column)
            return static_cast<int>(i);
    }
    return -1;
}

// The reference points into the shared block, so it stays valid while any copy of this table
// exists.
const SqlColumn &SqlTable::column(const QString &column) const {
    const int index = indexOf(column);
    if (index < 0)
        throw SqliteError(SqliteErrorKind::other,
                          QStringLiteral("La tabla ") + name() + QStringLiteral(" no tiene la columna ") + column);
    return m_shared->columns[static_cast<size_t>(index)];
}

// Running it against an existing table does nothing, so a changed column list does not reach a
// table already in the file. Unique keys follow the columns as table constraints: a key of a and b
// adds one UNIQUE over the pair, not one for each.
QString SqlTable::createSql() const {
    QStringList parts;
    for (const SqlColumn &c : m_shared->columns)
        parts << c.definition();
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(name()) + QStringLiteral(" (") +
                  parts.join(QStringLiteral(", "));
    for (const QStringList &key : m_shared->uniqueKeys) {
        QStringList quoted;
        for (const QString &column : key)
            quoted << quoteIdentifier(column);
        sql += QStringLiteral(", UNIQUE (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return sql + QStringLiteral(");");
}

QString SqlTable::qualified(const QString &column) const {
    return quoteIdentifier(m_alias) + QLatin1Char('.') + quoteIdentifier(column);
}

// An aliased table names its results with the alias in front: column id under alias e comes back
// as e.id. Two tables of a join that both have an id thus stay apart, and a RowReader can pick one
// by its prefix.
QString SqlTable::selectList() const {
    QStringList parts;
    for (const SqlColumn &c : m_shared->columns) {
        if (isAliased())
            parts << qualified(c.name) + QStringLiteral(" AS ") + quoteIdentifier(m_alias + QLatin1Char('.') + c.name);
        else
            parts << qualified(c.name);
    }
    return parts.join(QStringLiteral(", "));
}

// Tells an absent slot from a null one: absence fails only for a required column, null only for
// one that is not nullable. A column yields at most one failure, and a null never reaches the
// length test. Lengths count QString's UTF-16 units, and a negative limit means none: with a
// minimum of 3, "ab" has length 2 and is too short.
std::vector<WriteCheckFailure> SqlTable::checkFailures(const PartialRow &row) const {
    using Kind = WriteCheckFailure::Kind;
    std::vector<WriteCheckFailure> failures;
    const auto &cols = m_shared->columns;
    for (size_t i = 0; i < cols.size(); ++i) {
        const SqlColumn &c = cols[i];
        const std::optional<QVariant> &slot = row.slot(static_cast<int>(i));
        if (!slot) {
            if (c.required())
                failures.push_back({Kind::required, c.field, writeCheck::requiredMessage()});
        } else if (!slot->isValid() || slot->isNull()) {
            if (!c.nullable)
                failures.push_back({Kind::notNullable, c.field, writeCheck::notNullableMessage()});
        } else if (c.kind == SqlKind::text) {
            const qsizetype length = slot->toString().size();
            if (c.minLength >= 0 && length < c.minLength)
                failures.push_back({Kind::tooShort, c.field, writeCheck::minLengthMessage(c.minLength)});
            else if (c.maxLength >= 0 && length > c.maxLength)
                failures.push_back({Kind::tooLong, c.field, writeCheck::maxLengthMessage(c.maxLength)});
        }
    }
    return failures;
}

// Does not return: it lists the failures one per line, in column order, and throws them together.
void SqlTable::fail(const PartialRow &row, const std::vector<WriteCheckFailure> &failures) const {
    QString text = QStringLiteral("Sorry, ") + row.toString() + QStringLiteral(" cannot be used for that because: \n");
    for (const WriteCheckFailure &failure : failures)
        text += failure.line() + QLatin1Char('\n');
    throw InvalidDataError(text);
}

void SqlTable::check(const PartialRow &row) const {
    const std::vector<WriteCheckFailure> failures = checkFailures(row);
    if (!failures.empty())
        fail(row, failures);
}

// Includes the alias, so two aliases of one table normally hash apart; the columns play no part.
size_t qHash(const SqlTable &table, size_t seed) {
    return qHashMulti(seed, table.alias(), table.name());
}

} // namespace corvane
