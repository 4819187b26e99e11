#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace corvane {

// One row as the Firebird client gives it: column names (unquoted names and aliases in
// upper case) with their values in select order. A null column holds an invalid QVariant.
struct FirebirdRow {
    QStringList names;
    QVariantList values;

    bool contains(const QString &name) const { return names.contains(name); }
    // The value under exactly that name; an invalid QVariant when absent or null.
    QVariant value(const QString &name) const;
    // The row as a JSON object keyed by column name, for the records' readers: whole numbers
    // and reals as numbers, timestamps as ISO-8601 text of local time, nulls as null.
    Json toJson() const;
};

// A JSON array of rows.
Json rowsToJson(const QList<FirebirdRow> &rows);

// How the worker runs a statement.
enum class FirebirdStatementKind {
    select,    // collect every row
    returning, // an INSERT ... RETURNING 1 AS AFFECTED: one row, affected = that value
    write,     // an UPDATE or DELETE: affected = the driver's affected-row count
    ddl,       // a schema statement: nothing to count
};

struct FirebirdStatement {
    QString sql;
    QVariantList params; // bound in order to the "?" markers
    FirebirdStatementKind kind = FirebirdStatementKind::select;
};

// What one request to the worker gave. `ok` false carries the driver's (or the time limit's)
// text in `error`.
struct FirebirdOutcome {
    bool ok = false;
    QString error;
    QList<FirebirdRow> rows;
    qint64 affected = 0;

    static FirebirdOutcome failure(const QString &text) {
        FirebirdOutcome o;
        o.error = text;
        return o;
    }
};

// Bind values for optional members: an absent member binds SQL NULL; a present text binds
// that text, the empty text included (never NULL).
QVariant bindText(const std::optional<QString> &value);
// A key column's value: the empty text for a null QString, so that it binds '' and not NULL.
QString bindKey(const QString &value);
QVariant bindInt(const std::optional<qint64> &value);
QVariant bindReal(const std::optional<double> &value);
QVariant bindDateTime(const std::optional<QDateTime> &value);

// Whole-number reading of a count: absent 0, whole numbers unchanged, other numbers
// truncated, anything else parsed as text (0 when it does not parse).
qint64 firebirdAsInt(const QVariant &value);

} // namespace corvane
