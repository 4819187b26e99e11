#pragma once

// Reading and writing helpers shared by every record of this layer.
//
// Record conventions
// ------------------
// - A record is a plain struct named after the wire record (`Articulo`, `Venta`), with public
//   members named as on the wire model (`existencias`, `claveArticulo`). Types: QString for
//   texts, qint64 for whole numbers, double for reals, bool for truth values,
//   std::optional<QDateTime> for dates, std::vector<T> for lists of records, QStringList for
//   lists of texts. A member that may be absent or null is a std::optional<T> (lists included
//   when "absent" and "empty" write differently). Default member initialisers are the
//   constructor defaults, so `Articulo{}` and designated initialisers
//   (`ExistenciaPublicacion{.claveArticulo = "A1", .existencia = 3.0}`) build records.
//   Every member has an initialiser (`{}` at least): g++ warns under -Wextra about members
//   left out of a designated initialiser that have none.
// - `static T fromJson(const Json &)` reads one decoded JSON object. It throws JsonReadError
//   for every strict failure (a member of the wrong kind, a list element that is not an
//   object, a value that is not an object at all) and never hands back a half-filled record.
//   Members are looked up by a list of keys tried in order (lower case first, then the
//   upper-case twin of a database row); an absent key and a null value count alike.
// - `Json toJson() const` where the record has a writer: keys in the wire order, nulls
//   dropped unless the record keeps them, reals always written with a decimal point, dates
//   through DateTimeText::write.
// - List and text functions are free functions with the wire model's names
//   (`articulosListFromJson`, `articuloFromJson`, `articuloToJson`). Functions taking JSON
//   text take a QString; functions giving JSON text give a QString made by encodeJson.
// - `T copyWith(const T::Changes &) const` where the record has one: Changes is a nested
//   struct of std::optional members, so callers write `a.copyWith({.imagenes = list})`; an
//   absent (or null) change keeps the member.
// - A text form (toString, debug output) of a record that can hold a secret never shows it:
//   passwords and tokens print as "***".
// - One header and source per record (articulo.h/.cpp, categoria.h/.cpp, ...).

#include "core/json/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace corvane {

// A record value that cannot be encoded as JSON text (a real that is not finite).
class JsonWriteError : public std::runtime_error {
public:
    explicit JsonWriteError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// The keys of one member, tried in order.
using JsonKeys = std::initializer_list<std::string_view>;

// The value found under one of a member's keys.
struct JsonField {
    const Json *value = nullptr; // null when no key holds a value other than null
    std::string_view key;        // the key that held it, else the first key (for messages)
    explicit operator bool() const { return value != nullptr; }
};

// --- Structure ---------------------------------------------------------------------------

// The first key of `keys` whose value in `object` is present and not null.
JsonField findField(const Json &object, JsonKeys keys);

// Throws JsonReadError unless `value` is a JSON object / array.
void requireObject(const Json &value);
void requireArray(const Json &value);

// Decodes a JSON text that must hold an object / an array (JsonReadError otherwise,
// "JSON mal formado: ..." for text that is no JSON).
Json parseJsonObject(const QString &text);
Json parseJsonArray(const QString &text);

// "Valor inválido en 'precio': se esperaba número real, llegó texto"
[[noreturn]] void throwWrongKind(std::string_view key, const QString &expected, const Json &got);

// --- Strict reads: a value of another kind throws JsonReadError --------------------------

std::optional<QString> readString(const Json &object, JsonKeys keys);
// A JSON whole number (a real such as 3.0 is refused).
std::optional<qint64> readInt(const Json &object, JsonKeys keys);
// A JSON number, whole or real, as a real.
std::optional<double> readDouble(const Json &object, JsonKeys keys);
std::optional<bool> readBool(const Json &object, JsonKeys keys);
// Absent or null: empty. An array: the text form of each element (1 gives "1", "a" gives
// "a", null gives "null"). Anything else throws.
QStringList readStringList(const Json &object, JsonKeys keys);

// --- Lenient reads through BaseModel (never fail, except a date out of range) -------------

std::optional<qint64> readLenientInt(const Json &object, JsonKeys keys);
std::optional<double> readLenientDouble(const Json &object, JsonKeys keys);
bool readLenientBool(const Json &object, JsonKeys keys); // false when not found
// Epoch seconds (up to 1e12) or milliseconds, ISO-8601 text (UTC with "Z"/offset, local
// without), JSON-quoted text. Throws JsonReadError naming the key for an epoch out of range.
std::optional<QDateTime> readLenientDate(const Json &object, JsonKeys keys);

// --- Lists and nested records ------------------------------------------------------------

// What a list member does with a text value.
enum class ListText {
    Ignore, // a text (even one holding a JSON array) gives an empty list
    Decode, // a text holding a JSON array is decoded and read like the array
};

namespace json_detail {
QString elementPrefix(std::string_view key, size_t index); // "'imagenes'[3]" or "[3]"
[[noreturn]] void rethrowInElement(const JsonReadError &error, std::string_view key, size_t index);
[[noreturn]] void throwElementNotObject(std::string_view key, size_t index, const Json &got);
[[noreturn]] void rethrowInMember(const JsonReadError &error, std::string_view key);
Json decodeListText(const Json &value); // BaseModel::maybeDecode
} // namespace json_detail

// Reads a decoded JSON array whose elements must all be objects, each with `reader`.
// Throws JsonReadError for a non-array, and for a bad element with its index (from 0):
// "Valor inválido en [2]: se esperaba objeto, llegó número entero", or the element reader's
// own error prefixed "En [2]: ...".
template <typename Reader>
auto readObjectList(const Json &array, Reader &&reader, std::string_view key = {})
    -> std::vector<std::decay_t<decltype(reader(array))>> {
    using T = std::decay_t<decltype(reader(array))>;
    requireArray(array);
    std::vector<T> out;
    out.reserve(array.size());
    size_t index = 0;
    for (const Json &element : array) {
        if (!element.is_object())
            json_detail::throwElementNotObject(key, index, element);
        try {
            out.push_back(reader(element));
        } catch (const JsonReadError &e) {
            json_detail::rethrowInElement(e, key, index);
        }
        ++index;
    }
    return out;
}

// A list member: an array is read with readObjectList (bad elements throw); absent, null or
// any other value gives an empty list (with ListText::Decode a text holding a JSON array is
// decoded first).
template <typename Reader>
auto readListMember(const Json &object, JsonKeys keys, Reader &&reader, ListText text = ListText::Ignore)
    -> std::vector<std::decay_t<decltype(reader(object))>> {
    const JsonField field = findField(object, keys);
    if (!field)
        return {};
    if (field.value->is_array())
        return readObjectList(*field.value, reader, field.key);
    if (text == ListText::Decode && field.value->is_string()) {
        const Json decoded = json_detail::decodeListText(*field.value);
        if (decoded.is_array())
            return readObjectList(decoded, reader, field.key);
    }
    return {};
}

// A nested record member: absent or null gives nothing; an object is read with `reader`
// (its errors prefixed "En 'articulo': ..."); any other value throws.
template <typename Reader>
auto readObjectMember(const Json &object, JsonKeys keys, Reader &&reader)
    -> std::optional<std::decay_t<decltype(reader(object))>> {
    const JsonField field = findField(object, keys);
    if (!field)
        return std::nullopt;
    if (!field.value->is_object())
        throwWrongKind(field.key, QStringLiteral("objeto"), *field.value);
    try {
        return reader(*field.value);
    } catch (const JsonReadError &e) {
        json_detail::rethrowInMember(e, field.key);
    }
}

// --- Writers -----------------------------------------------------------------------------

// Each gives null for an absent value, so withoutNulls can drop it.
Json jsonText(const QString &value);
Json jsonText(const std::optional<QString> &value);
Json jsonInt(const std::optional<qint64> &value);
// Always a JSON real: 3.0 is written "3.0", never "3".
Json jsonReal(const std::optional<double> &value);
Json jsonBool(const std::optional<bool> &value);
// DateTimeText::write: "2025-03-04T05:06:07.000", plus "Z" for UTC values.
Json jsonDate(const std::optional<QDateTime> &value);
Json jsonTextList(const QStringList &value);
Json jsonTextList(const std::optional<QStringList> &value);

template <typename T> Json jsonRecords(const std::vector<T> &records) {
    Json array = Json::array();
    for (const T &record : records)
        array.push_back(record.toJson());
    return array;
}

template <typename T> Json jsonRecords(const std::optional<std::vector<T>> &records) {
    return records ? jsonRecords(*records) : Json();
}

template <typename T> Json jsonRecord(const std::optional<T> &record) {
    return record ? record->toJson() : Json();
}

// The object without its null members, order kept; members named in `keep` stay even when
// null.
Json withoutNulls(Json object, JsonKeys keep = {});

// The compact JSON text of a record's object. Throws JsonWriteError for a real that is not
// finite (JSON has no form for it) instead of sending null in its place.
QString encodeJson(const Json &value);

} // namespace corvane
