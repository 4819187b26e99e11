#pragma once

#include "store/sqlite/sql_table.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <vector>

namespace corvane {

class SqlRow;

// A partial row of one table (a table's "Companion"): one slot per column, each absent
// or present with a value. A present null is written as SQL NULL. Values are program
// values (qint64, double, QString, bool, QDateTime); the column's kind says how each is
// stored.
class PartialRow {
public:
    explicit PartialRow(const SqlTable &table);

    const SqlTable &table() const { return m_table; }

    // Makes the slot present; an invalid QVariant is a present null.
    PartialRow &set(const QString &column, const QVariant &value);
    template <typename T> PartialRow &set(const QString &column, const std::optional<T> &value) {
        return set(column, value ? QVariant::fromValue(*value) : QVariant());
    }
    PartialRow &setNull(const QString &column) { return set(column, QVariant()); }
    PartialRow &setAbsent(const QString &column);

    const std::optional<QVariant> &slot(int index) const { return m_slots[static_cast<size_t>(index)]; }
    const std::optional<QVariant> &slot(const QString &column) const;
    bool isPresent(const QString &column) const { return slot(column).has_value(); }

    // True when a replace of `stored` (a whole row of this table, as read) by this row would
    // leave every column as it is: each present slot and each absent column with a constant
    // default equals the stored value. Columns named in `stampedByWrite`, and absent columns
    // whose default is the current time, hold the time of the write and are not compared.
    bool changesNothingIn(const SqlRow &stored, std::initializer_list<QLatin1StringView> stampedByWrite = {}) const;
    // The columns (bit i for column i) that a replace of `stored` by this row would change,
    // compared as changesNothingIn compares them; zero when it would change nothing. When
    // something changes, the columns that hold the time of the write are included too, so
    // that an update of just these columns leaves the row as the whole replace would.
    quint64 columnsChangedIn(const SqlRow &stored, std::initializer_list<QLatin1StringView> stampedByWrite = {}) const;

    // "<Class>Companion(id: Value.absent(), clave: Value(A1), ...)"; secret values show ***.
    QString toString() const;

private:
    int requireIndex(const QString &column) const;

    SqlTable m_table;
    std::vector<std::optional<QVariant>> m_slots;
};

// Setting names whose values are secrets (the ERP password and tokens).
bool isSecretSettingName(const QString &name);

} // namespace corvane
