#pragma once

// Two member conversions that only the branch records use, built on the shared readers.

#include "records/json_read.h"

#include "core/json/date_time_text.h"

#include <QDateTime>

#include <cmath>
#include <optional>

namespace corvane::branch_fields {

// A JSON number (whole or real) cut to its whole part toward zero; another kind, or a
// number outside the range of whole numbers, throws JsonReadError.
inline std::optional<qint64> readTruncatedInt(const Json &object, JsonKeys keys) {
    const JsonField field = findField(object, keys);
    if (!field)
        return std::nullopt;
    if (field.value->is_number_integer() || field.value->is_number_unsigned())
        return readInt(object, keys);
    const std::optional<double> value = readDouble(object, keys);
    const double whole = std::trunc(*value);
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
        throw JsonReadError(QStringLiteral("Valor inválido en '%1': número fuera de rango")
                                .arg(QString::fromUtf8(field.key.data(), qsizetype(field.key.size()))));
    return qint64(whole);
}

// A date given as text: another kind throws JsonReadError; a text that does not parse as
// ISO-8601 gives nothing.
inline std::optional<QDateTime> readDateText(const Json &object, JsonKeys keys) {
    const std::optional<QString> text = readString(object, keys);
    if (!text)
        return std::nullopt;
    return DateTimeText::parse(*text);
}

} // namespace corvane::branch_fields
