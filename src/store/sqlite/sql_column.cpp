/*
 * Turns column descriptions into the SQL text of a table definition, and program values into the
 * values SQLite stores. The builders start from an integer column and adjust its kind, default and
 * constraint; definition() then assembles the pieces. toSqlValue() follows the same kinds, so a
 * value converted by it fits the type that sqlType() declares. A new SqlKind has to be handled in
 * both, and in defaultSql().
 */
#include "store/sqlite/sql_column.h"

#include "store/sqlite/sql_text.h"

#include <QDateTime>

namespace corvane {

QString nowDefaultSql() {
    // strftime gives the seconds as text, hence the cast to a whole number. SQLite requires the
    // outer parentheses around a default that is an expression.
    return QStringLiteral("(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))");
}

QString SqlColumn::sqlType() const {
    switch (kind) {
    case SqlKind::text:
        return QStringLiteral("TEXT");
    case SqlKind::real:
        return QStringLiteral("REAL");
    case SqlKind::integer:
    case SqlKind::boolean:
    case SqlKind::dateTime:
        break;
    }
    return QStringLiteral("INTEGER");
}

QString SqlColumn::defaultSql() const {
    switch (defaultKind) {
    case SqlDefault::none:
        return {};
    case SqlDefault::now:
        return nowDefaultSql();
    case SqlDefault::literal:
        break;
    }
    switch (kind) {
    case SqlKind::boolean:
        return defaultValue.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case SqlKind::real:
        return formatDouble(defaultValue.toDouble());
    case SqlKind::text:
        // Quotes inside the text are doubled so that they do not end the literal: O'Brien becomes
        // 'O''Brien'.
        return QStringLiteral("'") + defaultValue.toString().replace(QStringLiteral("'"), QStringLiteral("''")) +
               QStringLiteral("'");
    case SqlKind::integer:
    case SqlKind::dateTime:
        break;
    }
    return QString::number(defaultValue.toLongLong());
}

QString SqlColumn::definition() const {
    // For example, boolColumn("activo", true) gives "activo" INTEGER NOT NULL DEFAULT 1 CHECK
    // ("activo" IN (0, 1)).
    QString sql = quoteIdentifier(name) + QLatin1Char(' ') + sqlType();
    sql += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (hasDefault())
        sql += QStringLiteral(" DEFAULT ") + defaultSql();
    if (!constraint.isEmpty())
        sql += QLatin1Char(' ') + constraint;
    return sql;
}

QString lowerCamelCase(const QString &sqlName) {
    QString out;
    bool upperNext = false;
    for (const QChar c : sqlName) {
        if (c == QLatin1Char('_')) {
            // Leading underscores are dropped without raising the next letter, and repeated ones
            // act as one: "_clave__id" gives "claveId". Other letters keep their case.
            upperNext = !out.isEmpty();
            continue;
        }
        out += upperNext ? c.toUpper() : c;
        upperNext = false;
    }
    return out;
}

SqlColumn rowIdColumn() {
    SqlColumn c;
    c.name = QStringLiteral("id");
    c.field = QStringLiteral("id");
    c.kind = SqlKind::integer;
    c.constraint = QStringLiteral("PRIMARY KEY AUTOINCREMENT");
    // The flag makes required() false although the column is NOT NULL, because SQLite assigns the
    // id when an insert leaves it out.
    c.rowId = true;
    return c;
}

SqlColumn intColumn(const QString &name, bool nullable) {
    SqlColumn c;
    c.name = name;
    c.field = lowerCamelCase(name);
    c.kind = SqlKind::integer;
    c.nullable = nullable;
    return c;
}

SqlColumn textColumn(const QString &name, bool nullable, int minLength, int maxLength) {
    SqlColumn c = intColumn(name, nullable);
    c.kind = SqlKind::text;
    c.minLength = minLength;
    c.maxLength = maxLength;
    return c;
}

SqlColumn realColumn(const QString &name, bool nullable) {
    SqlColumn c = intColumn(name, nullable);
    c.kind = SqlKind::real;
    return c;
}

SqlColumn boolColumn(const QString &name, bool defaultValue) {
    SqlColumn c = intColumn(name, false);
    c.kind = SqlKind::boolean;
    // With a literal default the column is not required, so an insert may omit it even though it
    // does not admit nulls.
    c.defaultKind = SqlDefault::literal;
    c.defaultValue = defaultValue;
    c.constraint = QStringLiteral("CHECK (") + quoteIdentifier(name) + QStringLiteral(" IN (0, 1))");
    return c;
}

SqlColumn dateTimeColumn(const QString &name, bool nullable, bool defaultNow) {
    SqlColumn c = intColumn(name, nullable);
    c.kind = SqlKind::dateTime;
    if (defaultNow)
        c.defaultKind = SqlDefault::now;
    return c;
}

QVariant toSqlValue(const SqlColumn &column, const QVariant &value) {
    // Nulls leave before the conversions, which would otherwise turn a missing value into 0 or an
    // empty text.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (column.kind) {
    case SqlKind::boolean:
        return QVariant::fromValue<qint64>(value.toBool() ? 1 : 0);
    case SqlKind::dateTime:
        // A date-time, or epoch seconds given as they are stored.
        if (value.typeId() == QMetaType::QDateTime)
            return QVariant::fromValue<qint64>(toEpochSeconds(value.toDateTime()));
        return QVariant::fromValue<qint64>(value.toLongLong());
    case SqlKind::integer:
        return QVariant::fromValue<qint64>(value.toLongLong());
    case SqlKind::real:
        return QVariant::fromValue<double>(value.toDouble());
    case SqlKind::text:
        break;
    }
    return QVariant::fromValue<QString>(value.toString());
}

} // namespace corvane
