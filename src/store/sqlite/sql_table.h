#pragma once

#include "store/sqlite/sql_column.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace corvane {

class PartialRow;

// One column that the write check refused.
struct WriteCheckFailure {
    enum class Kind { required, notNullable, tooShort, tooLong };
    Kind kind;
    QString field;
    QString reason;

    bool isLengthBound() const { return kind == Kind::tooShort || kind == Kind::tooLong; }
    QString line() const { return QStringLiteral("• ") + field + QStringLiteral(": ") + reason; }
};

// Descriptor of one table: SQL name, alias, columns in declaration order, table-level
// unique keys, the CREATE statement and the write check. Descriptors are immutable; an
// aliased copy reads the same table under another name in joined reads.
class SqlTable {
public:
    SqlTable(QString name, QString definitionClass, std::vector<SqlColumn> columns,
             std::vector<QStringList> uniqueKeys = {});

    const QString &name() const { return m_shared->name; }
    // The name that qualifies the columns in a read (the table name when not aliased).
    const QString &alias() const { return m_alias; }
    bool isAliased() const { return m_alias != m_shared->name; }
    SqlTable aliased(const QString &alias) const;

    // "ArticulosTable": the row record is "<class>Data", the partial row "<class>Companion".
    const QString &definitionClass() const { return m_shared->definitionClass; }
    QString dataClass() const { return definitionClass() + QStringLiteral("Data"); }
    QString companionClass() const { return definitionClass() + QStringLiteral("Companion"); }

    const std::vector<SqlColumn> &columns() const { return m_shared->columns; }
    const std::vector<QStringList> &uniqueKeys() const { return m_shared->uniqueKeys; }
    // Index of a column by SQL name; -1 when the table has none.
    int indexOf(const QString &column) const;
    // Column name to index, shared by every read of all the columns in table order.
    const std::shared_ptr<const QHash<QString, int>> &columnIndex() const { return m_shared->columnIndex; }
    const SqlColumn &column(const QString &column) const;

    // CREATE TABLE IF NOT EXISTS "name" (columns[, UNIQUE (...)]);
    QString createSql() const;

    // "alias"."column"
    QString qualified(const QString &column) const;
    // The select list of every column, each named "alias.column" when aliased, so that
    // the row reader finds it with the alias as prefix.
    QString selectList() const;

    // The write check over a partial row of this table; throws InvalidDataError naming
    // every column that fails, in column order.
    void check(const PartialRow &row) const;
    // The failures of the write check without throwing, in column order.
    std::vector<WriteCheckFailure> checkFailures(const PartialRow &row) const;
    // The invalid-data error for failures of a row of this table.
    [[noreturn]] void fail(const PartialRow &row, const std::vector<WriteCheckFailure> &failures) const;

    bool operator==(const SqlTable &other) const {
        return m_shared->name == other.m_shared->name && m_alias == other.m_alias;
    }

private:
    struct Shared {
        QString name;
        QString definitionClass;
        std::vector<SqlColumn> columns;
        std::vector<QStringList> uniqueKeys;
        std::shared_ptr<const QHash<QString, int>> columnIndex;
    };
    std::shared_ptr<const Shared> m_shared;
    QString m_alias;
};

size_t qHash(const SqlTable &table, size_t seed = 0);

// The write check's messages, as the store has always given them.
namespace writeCheck {
QString requiredMessage();
QString notNullableMessage();
QString minLengthMessage(int minimum);
QString maxLengthMessage(int maximum);
} // namespace writeCheck

} // namespace corvane
