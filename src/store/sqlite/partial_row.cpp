#include "store/sqlite/partial_row.h"

#include "store/sqlite/sql_text.h"
#include "store/sqlite/sqlite_error.h"

namespace corvane {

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
    m_slots[static_cast<size_t>(requireIndex(column))].reset();
    return *this;
}

const std::optional<QVariant> &PartialRow::slot(const QString &column) const {
    return m_slots[static_cast<size_t>(requireIndex(column))];
}

QString PartialRow::toString() const {
    bool secretRow = false;
    const int nombre = m_table.indexOf(QStringLiteral("nombre"));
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
            const bool isNull = !slot->isValid() || slot->isNull();
            QVariant value = *slot;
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
