/*
 * Reads JSON members by handing their values to BaseModel's conversions, and writes dates through
 * DateTimeText. The integer, double and truth value readers pass on a JSON null when findField
 * reports no member, so BaseModel alone decides what absence yields. The list and date readers
 * settle absence themselves, with an empty list and with nullopt.
 */
#include "records/json_read.h"

#include "core/json/base_model.h"
#include "core/json/date_time_text.h"

// Lenient reads and date writing: everything that goes through BaseModel or DateTimeText.

namespace corvane {

namespace {

// A default Json is a JSON null, so the converters need no separate path for a missing member.
Json valueOrNull(const JsonField &field) {
    return field ? *field.value : Json();
}

} // namespace

QStringList readStringList(const Json &object, JsonKeys keys) {
    const JsonField field = findField(object, keys);
    if (!field)
        return {};
    if (!field.value->is_array())
        throwWrongKind(field.key, QStringLiteral("lista"), *field.value);
    return stringListFromJson(*field.value);
}

std::optional<qint64> readLenientInt(const Json &object, JsonKeys keys) {
    return BaseModel::toInt(valueOrNull(findField(object, keys)));
}

std::optional<double> readLenientDouble(const Json &object, JsonKeys keys) {
    return BaseModel::toDouble(valueOrNull(findField(object, keys)));
}

bool readLenientBool(const Json &object, JsonKeys keys) {
    return BaseModel::toBool(valueOrNull(findField(object, keys)));
}

std::optional<QDateTime> readLenientDate(const Json &object, JsonKeys keys) {
    const JsonField field = findField(object, keys);
    if (!field)
        return std::nullopt;
    // toDate sees only the value, so its error is rethrown with the key that findField matched.
    try {
        return BaseModel::toDate(*field.value);
    } catch (const JsonReadError &e) {
        json_detail::rethrowInMember(e, field.key);
    }
}

namespace json_detail {
Json decodeListText(const Json &value) {
    return BaseModel::maybeDecode(value);
}
} // namespace json_detail

Json jsonDate(const std::optional<QDateTime> &value) {
    return value ? Json(DateTimeText::write(*value).toStdString()) : Json();
}

} // namespace corvane
