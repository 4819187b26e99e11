#pragma once

#include <QString>
#include <QVariant>

namespace corvane {

// How a column stores its values (the SQL type is INTEGER, TEXT or REAL).
enum class SqlKind {
    integer,  // 64-bit whole number
    text,     // UTF-16 text, length counted in code units
    real,     // double
    boolean,  // INTEGER 1 or 0 with a CHECK
    dateTime, // INTEGER whole seconds since the Unix epoch
};

enum class SqlDefault {
    none,
    literal, // a constant written without parentheses
    now,     // the time of the statement that writes the row
};

// Whether the text form of a row may show a column's value (secrets never reach an
// error text or a log).
enum class SqlRedaction {
    none,
    always,           // shown as ***
    secretSettingRow, // shown as *** when the row's "nombre" names a secret setting
};

// One column of a table: its SQL definition and the bounds of the write check.
struct SqlColumn {
    QString name;  // SQL name, as it reaches the file
    QString field; // lower camel case, as row records and error texts name it
    SqlKind kind = SqlKind::integer;
    bool nullable = false;
    SqlDefault defaultKind = SqlDefault::none;
    QVariant defaultValue; // for a literal default: bool, double, qint64 or QString
    QString constraint;    // "PRIMARY KEY AUTOINCREMENT", "CHECK (...)", "UNIQUE" or empty
    int minLength = -1;    // text bounds, inclusive; -1 for none
    int maxLength = -1;
    bool rowId = false;
    SqlRedaction redaction = SqlRedaction::none;

    // Required columns must be present in every insert and replace.
    bool required() const { return !nullable && defaultKind == SqlDefault::none && !rowId; }
    bool hasDefault() const { return defaultKind != SqlDefault::none; }
    QString sqlType() const;
    QString defaultSql() const;
    // "name" TYPE NULL|NOT NULL [DEFAULT d] [constraint]
    QString definition() const;
};

// Column builders, so that each table reads like its definition.
SqlColumn rowIdColumn();
SqlColumn intColumn(const QString &name, bool nullable);
SqlColumn textColumn(const QString &name, bool nullable, int minLength, int maxLength);
SqlColumn realColumn(const QString &name, bool nullable);
SqlColumn boolColumn(const QString &name, bool defaultValue);
SqlColumn dateTimeColumn(const QString &name, bool nullable, bool defaultNow);

// "clave_categoria" gives "claveCategoria", "fecha_Expira" gives "fechaExpira".
QString lowerCamelCase(const QString &sqlName);

// The SQL value of a program value of that column (1/0 for booleans, epoch seconds for
// date-times, which may also be given as epoch seconds); a null or invalid value gives SQL NULL.
QVariant toSqlValue(const SqlColumn &column, const QVariant &value);

// The current-time default as SQL text.
QString nowDefaultSql();

} // namespace corvane
