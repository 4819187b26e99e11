/*
 * Holds the values to be written to one table row, tells which stored columns such a write would
 * change, and prints the row with its secrets hidden. Slots run parallel to the table's column
 * list, so one index serves for the column, its slot and its bit in the change mask. An absent
 * slot differs from a present null: the first leaves the column to its default, the second writes
 * NULL. The comparison first brings values to their stored form, so that it judges what the
 * database would hold and not the program type.
 */
#include "store/sqlite/partial_row.h"

#include "store/sqlite/sql_row.h"
#include "store/sqlite/sql_text.h"
#include "store/sqlite/sqlite_error.h"

#include <algorithm>

namespace corvane {

// Spaces at the ends and letter case are ignored, so " access_token " matches, but the rest must
// be equal: "PASSWORD2" does not match.
bool isSecretSettingName(const QString &name) {
    const QString upper = name.trimmed().toUpper();
    return upper == QStringLiteral("PASSWORD") || upper == QStringLiteral("ACCESS_TOKEN") ||
           upper == QStringLiteral("UPDATE_TOKEN");
}

PartialRow::PartialRow(const SqlTable &table)
    : m_table(table)
    , m_slots(table.columns().size()) {}

int PartialRow::requireIndex(const QString &column) const {
    const int index = m_table.indexOf(column);
    // Throwing here keeps a negative index from reaching the casts to size_t in set(), setAbsent()
    // and slot().
    if (index < 0)
        throw SqliteError(SqliteErrorKind::other, QStringLiteral("La tabla ") + m_table.name() +
                                                      QStringLiteral(" no tiene la columna ") + column);
    return index;
}

PartialRow &PartialRow::set(const QString &column, const QVariant &value) {
    m_slots[static_cast<size_t>(requireIndex(column))] = value;
    return *this;
}

PartialRow &PartialRow::setAbsent(const QString &column) {
    // Empties the optional itself; assigning an invalid QVariant would instead make the slot a
    // present null.
    m_slots[static_cast<size_t>(requireIndex(column))].reset();
    return *this;
}

const std::optional<QVariant> &PartialRow::slot(const QString &column) const {
    return m_slots[static_cast<size_t>(requireIndex(column))];
}

namespace {

bool sameStoredValue(const SqlColumn &column, const QVariant &written, const QVariant &stored) {
    const bool writtenNull = !written.isValid() || written.isNull();
    const bool storedNull = !stored.isValid() || stored.isNull();
    // Null equals null and nothing else, so an empty text or a 0 still counts as different from
    // NULL.
    if (writtenNull || storedNull)
        return writtenNull && storedNull;
    switch (column.kind) {
    case SqlKind::text:
        return stored.typeId() == QMetaType::QString && written.toString() == stored.toString();
    case SqlKind::real:
        // A whole number read back for a real column is accepted too: a stored 3 equals a written
        // 3.0.
        return (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong) &&
               written.toDouble() == stored.toDouble();
    case SqlKind::integer:
    case SqlKind::boolean:
    case SqlKind::dateTime:
        return stored.typeId() == QMetaType::LongLong && written.toLongLong() == stored.toLongLong();
    }
    return false;
}

// Reads the variant's content without a conversion or a copy. T must be exactly the type held, so
// callers check typeId() first.
template <typename T> const T &held(const QVariant &value) {
    return *static_cast<const T *>(value.constData());
}

// Whether `value`, stored by the column's rules (toSqlValue), equals `stored` as
// sameStoredValue compares them; a value of the type the column stores is read in place.
bool storesAs(const SqlColumn &column, const QVariant &value, const QVariant &stored) {
    const bool valueNull = !value.isValid() || value.isNull();
    const bool storedNull = !stored.isValid() || stored.isNull();
    if (valueNull || storedNull)
        return valueNull && storedNull;
    const int type = value.typeId();
    const int storedType = stored.typeId();
    switch (column.kind) {
    case SqlKind::text:
        if (type == QMetaType::QString)
            return storedType == QMetaType::QString && held<QString>(value) == held<QString>(stored);
        break;
    case SqlKind::real:
        if (type == QMetaType::Double) {
            if (storedType == QMetaType::Double)
                return held<double>(value) == held<double>(stored);
            return storedType == QMetaType::LongLong && held<double>(value) == double(held<qlonglong>(stored));
        }
        break;
    case SqlKind::integer:
    case SqlKind::dateTime:
        if (type == QMetaType::LongLong)
            return storedType == QMetaType::LongLong && held<qlonglong>(value) == held<qlonglong>(stored);
        break;
    case SqlKind::boolean:
        if (type == QMetaType::Bool)
            return storedType == QMetaType::LongLong && (held<bool>(value) ? 1 : 0) == held<qlonglong>(stored);
        break;
    }
    // A value of another type takes the slower way through toSqlValue: an int 5 for an integer
    // column becomes a qint64 5 and is then compared.
    return sameStoredValue(column, toSqlValue(column, value), stored);
}

} // namespace

bool PartialRow::changesNothingIn(const SqlRow &stored, std::initializer_list<QLatin1StringView> stampedByWrite) const {
    return columnsChangedIn(stored, stampedByWrite) == 0;
}

quint64 PartialRow::columnsChangedIn(const SqlRow &stored,
                                     std::initializer_list<QLatin1StringView> stampedByWrite) const {
    const auto &cols = m_table.columns();
    // A row read with every column of the table in its order is read by position.
    const bool inTableOrder = stored.nameIndex() == m_table.columnIndex().get() && size_t(stored.size()) == cols.size();
    quint64 changed = 0;
    quint64 stamped = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        const SqlColumn &c = cols[i];
        // The row id identifies the row, so it is neither compared nor reported.
        if (c.rowId)
            continue;
        // Column 3 gets bit 8 (1 shifted by 3). The mask has room for columns 0 to 63.
        const quint64 bit = quint64(1) << i;
        const std::optional<QVariant> &slot = m_slots[i];
        const QVariant *written = nullptr;
        if (slot) {
            // A present slot named here is only noted, since its new time would differ on each
            // write and make every row look changed.
            if (std::find(stampedByWrite.begin(), stampedByWrite.end(), c.name) != stampedByWrite.end()) {
                stamped |= bit;
                continue;
            }
            written = &*slot;
        } else if (c.defaultKind == SqlDefault::literal) {
            // An absent column with a constant default would be written with that default, so the
            // default is compared as if it had been set.
            written = &c.defaultValue;
        } else {
            if (c.hasDefault())
                stamped |= bit; // set to the time of the write
            continue;
        }
        if (inTableOrder) {
            // Reading by position saves a name lookup per column; the check above guarantees that
            // i means the same column on both sides.
            if (!storesAs(c, *written, stored.at(int(i))))
                changed |= bit;
        } else if (!stored.has(c.name) || !storesAs(c, *written, stored.value(c.name))) {
            // A column that the stored row lacks cannot be shown to be equal, so it counts as
            // changed.
            changed |= bit;
        }
    }
    // Stamped columns count only along with a real change: changed 2 and stamped 16 give 18, but
    // changed 0 and stamped 16 give 0.
    return changed ? changed | stamped : 0;
}

QString PartialRow::toString() const {
    bool secretRow = false;
    const int nombre = m_table.indexOf(QStringLiteral("nombre"));
    // The row's own name decides whether its value is secret, so this is settled before any column
    // is printed. If "nombre" is absent, columns marked secretSettingRow are shown.
    if (nombre >= 0 && m_slots[static_cast<size_t>(nombre)])
        secretRow = isSecretSettingName(m_slots[static_cast<size_t>(nombre)]->toString());

    QStringList parts;
    const auto &cols = m_table.columns();
    for (size_t i = 0; i < cols.size(); ++i) {
        const SqlColumn &c = cols[i];
        const std::optional<QVariant> &slot = m_slots[i];
        QString shown;
        if (!slot) {
            shown = QStringLiteral("Value.absent()");
        } else {
            const bool hide =
                c.redaction == SqlRedaction::always || (c.redaction == SqlRedaction::secretSettingRow && secretRow);
            // A null is printed as it is even in a hidden column, since only a real value is
            // replaced by ***.
            const bool isNull = !slot->isValid() || slot->isNull();
            QVariant value = *slot;
            // Epoch seconds are turned into a date-time first, so that both accepted forms of a
            // date are printed alike.
            if (!isNull && c.kind == SqlKind::dateTime && value.typeId() != QMetaType::QDateTime)
                value = fromEpochSeconds(value.toLongLong()); // given as epoch seconds
            shown = QStringLiteral("Value(") + (hide && !isNull ? QStringLiteral("***") : valueText(value)) +
                    QLatin1Char(')');
        }
        parts << c.field + QStringLiteral(": ") + shown;
    }
    return m_table.companionClass() + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace corvane
