/*
 * Converts values on their way out of and into Firebird. Result rows become JSON objects by column
 * type, optional fields become bind values in which an absent one is an invalid QVariant, and
 * firebirdAsInt() reads an integer from whatever type a column arrives in.
 */
#include "store/firebird/firebird_sql.h"

#include "core/json/date_time_text.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QTime>

#include <cmath>

namespace corvane {

// names and values run in parallel. The match is case-sensitive, and an unknown column gives an
// invalid QVariant, just like a missing value.
QVariant FirebirdRow::value(const QString &name) const {
    const qsizetype i = names.indexOf(name);
    return i < 0 ? QVariant() : values.at(i);
}

namespace {

Json variantToJson(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return nullptr;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::Long:
        return v.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Kept apart from the signed types, so values above the signed 64-bit maximum do not turn
        // negative.
        return v.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QDateTime:
        // Converted to local time first, so the text shows local time whatever time zone the value
        // carries.
        return toStd(DateTimeText::write(v.toDateTime().toLocalTime()));
    case QMetaType::QDate:
        return toStd(v.toDate().toString(Qt::ISODate));
    case QMetaType::QTime:
        return toStd(v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")));
    case QMetaType::QByteArray:
        // The bytes are copied as they are, without any encoding step.
        return v.toByteArray().toStdString();
    default:
        return toStd(v.toString());
    }
}

} // namespace

Json FirebirdRow::toJson() const {
    Json object = Json::object();
    // If a column name occurs twice, the later value replaces the earlier one, whereas value()
    // finds the first.
    for (qsizetype i = 0; i < names.size(); ++i)
        object[toStd(names.at(i))] = variantToJson(values.at(i));
    return object;
}

Json rowsToJson(const QList<FirebirdRow> &rows) {
    Json array = Json::array();
    for (const FirebirdRow &row : rows)
        array.push_back(row.toJson());
    return array;
}

QVariant bindText(const std::optional<QString> &value) {
    if (!value)
        return QVariant();
    // An absent text binds NULL, but a present one goes through bindKey() and is stored as text
    // even when it is empty.
    return QVariant(bindKey(*value));
}
QString bindKey(const QString &value) {
    // A null QString binds SQL NULL in the driver; present text, even empty, is text.
    return value.isNull() ? QStringLiteral("") : value;
}
QVariant bindInt(const std::optional<qint64> &value) {
    return value ? QVariant(*value) : QVariant();
}
QVariant bindReal(const std::optional<double> &value) {
    return value ? QVariant(*value) : QVariant();
}
QVariant bindDateTime(const std::optional<QDateTime> &value) {
    // An invalid date is treated like an absent one.
    return value && value->isValid() ? QVariant(*value) : QVariant();
}

// Never fails: NULL, unreadable text, infinity and NaN all give 0. Fractions are cut towards zero,
// so 2.9 gives 2 and -2.9 gives -2. Text must be a whole number: " 42 " gives 42, but "4.5" gives
// 0.
qint64 firebirdAsInt(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        return std::isfinite(d) ? qint64(std::trunc(d)) : 0;
    }
    default: {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    }
}

} // namespace corvane
