/*
 * Carries query rows as values plus a shared map from column name to position, and reads them as
 * typed fields. namesOf() is meant to run once per query, and its map is then handed to
 * fromQuery() for each row, so the names are not rebuilt every time. RowReader looks columns up
 * through raw(); its plain readers go through required() and throw on null, while the optional
 * ones return nullopt.
 */
#include "store/sqlite/sql_row.h"

#include "store/sqlite/sql_text.h"
#include "store/sqlite/sqlite_error.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace corvane {

std::shared_ptr<const QHash<QString, int>> SqlRow::namesOf(const QSqlQuery &query) {
    auto names = std::make_shared<QHash<QString, int>>();
    const QSqlRecord record = query.record();
    // Column names must be distinct: the map keeps one position per name, and fromQuery() takes
    // its number of values from the map's size.
    for (int i = 0; i < record.count(); ++i)
        names->insert(record.fieldName(i), i);
    return names;
}

SqlRow SqlRow::fromQuery(const QSqlQuery &query, const std::shared_ptr<const QHash<QString, int>> &names) {
    QVariantList values;
    const int count = static_cast<int>(names->size());
    values.reserve(count);
    // The query must already stand on a row, because values are taken from its current position.
    for (int i = 0; i < count; ++i)
        values.append(query.value(i));
    return SqlRow(names, std::move(values));
}

QVariant SqlRow::value(const QString &name) const {
    if (!m_names)
        return {};
    const auto it = m_names->constFind(name);
    // An unknown name gives the same invalid variant as a row without names, which RowReader
    // treats as null.
    if (it == m_names->constEnd())
        return {};
    return m_values.value(*it);
}

QStringList SqlRow::names() const {
    QStringList out;
    if (!m_names)
        return out;
    out.resize(m_names->size());
    // A hash has no useful order, so each name is put at its recorded position to restore the
    // column order of the query.
    for (auto it = m_names->constBegin(); it != m_names->constEnd(); ++it)
        out[*it] = it.key();
    return out;
}

namespace {
bool isNull(const QVariant &v) {
    return !v.isValid() || v.isNull();
}
} // namespace

RowReader::RowReader(const SqlRow &row, const SqlTable &table, QString prefix)
    : m_row(row)
    , m_table(table)
    , m_prefix(std::move(prefix)) {}

QVariant RowReader::raw(const QString &column) const {
    // With prefix "p", column "clave" is looked up as "p.clave", which lets one joined row hold
    // columns of several tables.
    return m_row.value(m_prefix.isEmpty() ? column : m_prefix + QLatin1Char('.') + column);
}

QVariant RowReader::required(const QString &column) const {
    QVariant v = raw(column);
    // A column missing from the row also ends here, since raw() gives an invalid variant for it.
    if (isNull(v))
        throw SqliteError(SqliteErrorKind::other, QStringLiteral("No se pudo leer una fila de ") + m_table.name() +
                                                      QStringLiteral(": la columna ") + column +
                                                      QStringLiteral(" no admite nulos y llegó vacía."));
    return v;
}

bool RowReader::allNull() const {
    // Detects a table that contributed nothing to the row, as with the unmatched side of a LEFT
    // JOIN.
    for (const SqlColumn &c : m_table.columns()) {
        if (!isNull(raw(c.name)))
            return false;
    }
    return true;
}

qint64 RowReader::integer(const QString &column) const {
    return required(column).toLongLong();
}

std::optional<qint64> RowReader::optInteger(const QString &column) const {
    const QVariant v = raw(column);
    if (isNull(v))
        return std::nullopt;
    return v.toLongLong();
}

QString RowReader::text(const QString &column) const {
    return required(column).toString();
}

std::optional<QString> RowReader::optText(const QString &column) const {
    const QVariant v = raw(column);
    if (isNull(v))
        return std::nullopt;
    return v.toString();
}

double RowReader::real(const QString &column) const {
    return required(column).toDouble();
}

std::optional<double> RowReader::optReal(const QString &column) const {
    const QVariant v = raw(column);
    if (isNull(v))
        return std::nullopt;
    return v.toDouble();
}

bool RowReader::boolean(const QString &column) const {
    // Any stored number other than 0 reads as true.
    return required(column).toLongLong() != 0;
}

QDateTime RowReader::dateTime(const QString &column) const {
    return fromEpochSeconds(required(column).toLongLong());
}

std::optional<QDateTime> RowReader::optDateTime(const QString &column) const {
    const QVariant v = raw(column);
    if (isNull(v))
        return std::nullopt;
    // The null check comes first, as a null converted to 0 would read as the start of 1970.
    return fromEpochSeconds(v.toLongLong());
}

} // namespace corvane
