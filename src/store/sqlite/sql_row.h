#pragma once

#include "store/sqlite/sql_table.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSqlQuery;

namespace corvane {

// One result row: values by column name, as SQLite gave them (whole numbers, reals,
// texts or null). Rows of one result share their name index.
class SqlRow {
public:
    SqlRow() = default;
    SqlRow(std::shared_ptr<const QHash<QString, int>> names, QVariantList values)
        : m_names(std::move(names))
        , m_values(std::move(values)) {}

    // The index of a result column for every row of the query's current result.
    static std::shared_ptr<const QHash<QString, int>> namesOf(const QSqlQuery &query);
    static SqlRow fromQuery(const QSqlQuery &query, const std::shared_ptr<const QHash<QString, int>> &names);

    // The same values under another name index (for a read whose columns are exactly those
    // of the index, in its order).
    SqlRow withNames(std::shared_ptr<const QHash<QString, int>> names) && {
        return SqlRow(std::move(names), std::move(m_values));
    }
    const QHash<QString, int> *nameIndex() const { return m_names.get(); }
    // The value at a result position (no bounds check beyond the list's).
    const QVariant &at(int index) const { return m_values.at(index); }
    bool has(const QString &name) const { return m_names && m_names->contains(name); }
    // An invalid QVariant when the row has no such column.
    QVariant value(const QString &name) const;
    QVariant value(int index) const { return m_values.value(index); }
    int size() const { return static_cast<int>(m_values.size()); }
    QStringList names() const;

private:
    std::shared_ptr<const QHash<QString, int>> m_names;
    QVariantList m_values;
};

// Reads the columns of one table out of a result row, by SQL name with an optional prefix
// ("existencias.existencia"), converting them by the storage rules. A NOT NULL column
// that comes back NULL fails the read.
class RowReader {
public:
    RowReader(const SqlRow &row, const SqlTable &table, QString prefix = {});

    // True when every column of the table is NULL or missing: an outer join without a
    // matching row yields no record.
    bool allNull() const;

    qint64 integer(const QString &column) const;
    std::optional<qint64> optInteger(const QString &column) const;
    QString text(const QString &column) const;
    std::optional<QString> optText(const QString &column) const;
    double real(const QString &column) const;
    std::optional<double> optReal(const QString &column) const;
    bool boolean(const QString &column) const;
    QDateTime dateTime(const QString &column) const;
    std::optional<QDateTime> optDateTime(const QString &column) const;

private:
    QVariant raw(const QString &column) const;
    QVariant required(const QString &column) const;

    const SqlRow &m_row;
    const SqlTable &m_table;
    QString m_prefix;
};

} // namespace corvane
