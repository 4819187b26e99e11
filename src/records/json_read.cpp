/*
 * Holds the strict readers, the null-dropping writers and the error texts that the records share.
 * A strict read goes through findField, which treats absent and null alike, then checks the kind
 * of the value and throws with the key that held it. On the way out, absent members become null,
 * withoutNulls removes them, and encodeJson refuses reals that JSON cannot express. The member
 * search keeps a per-thread starting position between calls, which affects its speed but not its
 * answer.
 */
#include "records/json_read.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace corvane {

namespace {

QString keyText(std::string_view key) {
    // The length is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// Finds the path of the first real that is not finite, for the encoder's message.
bool findNonFinite(const Json &value, QString &path) {
    // A real at the root leaves the path empty; the callers further up put their own step in
    // front.
    if (value.is_number_float())
        return !std::isfinite(value.get<double>());
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (findNonFinite(it.value(), path)) {
                // The path grows from the inside out: for {"a":[1.0,NaN]} the array level gives
                // "[1]", then this line makes it "'a'[1]".
                path = QStringLiteral("'%1'").arg(QString::fromStdString(it.key())) + path;
                return true;
            }
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) {
            if (findNonFinite(value[i], path)) {
                path = QStringLiteral("[%1]").arg(i) + path;
                return true;
            }
        }
    }
    return false;
}

// The member named `key`, or null. A reader mostly asks for an object's members in the order
// they came, so the search starts after the member found last in the same object (per thread)
// and goes round; the answer is the same from any start, keys being unique in an object.
const Json *memberNamed(const Json &object, std::string_view key) {
    thread_local const Json *lastObject = nullptr;
    thread_local std::size_t next = 0;
    const Json::object_t &members = object.get_ref<const Json::object_t &>();
    const std::size_t count = members.size();
    // A remembered address may now belong to another object. That only changes where the search
    // starts, and the check on next keeps the index within the members, also after the last one
    // was found.
    if (&object != lastObject || next >= count) {
        lastObject = &object;
        next = 0;
    }
    // Visits each member at most once: with three members and next at 2, the order is 2, 0, 1.
    for (std::size_t step = 0, i = next; step < count; ++step, i = i + 1 == count ? 0 : i + 1) {
        const auto &member = *(members.begin() + std::ptrdiff_t(i));
        if (member.first == key) {
            next = i + 1;
            return &member.second;
        }
    }
    return nullptr;
}

} // namespace

// The result points into the given object, so it must not outlive that object or a change to it. A
// value that is not an object counts as having no members.
JsonField findField(const Json &object, JsonKeys keys) {
    if (object.is_object()) {
        for (std::string_view key : keys) {
            const Json *value = memberNamed(object, key);
            // A null does not end the search, so a later spelling of the key can still supply the
            // value.
            if (value && !value->is_null())
                return {value, key};
        }
    }
    return {nullptr, keys.size() > 0 ? *keys.begin() : std::string_view()};
}

void requireObject(const Json &value) {
    if (!value.is_object())
        throw JsonReadError(QStringLiteral("Se esperaba un objeto JSON, llegó %1").arg(jsonKindName(value)));
}

void requireArray(const Json &value) {
    if (!value.is_array())
        throw JsonReadError(QStringLiteral("Se esperaba una lista JSON, llegó %1").arg(jsonKindName(value)));
}

Json parseJsonObject(const QString &text) {
    Json value = parseJson(text.toUtf8());
    requireObject(value);
    return value;
}

Json parseJsonArray(const QString &text) {
    Json value = parseJson(text.toUtf8());
    requireArray(value);
    return value;
}

void throwWrongKind(std::string_view key, const QString &expected, const Json &got) {
    throw JsonReadError(QStringLiteral("Valor inválido en '%1': se esperaba %2, llegó %3")
                            .arg(keyText(key), expected, jsonKindName(got)));
}

std::optional<QString> readString(const Json &object, JsonKeys keys) {
    const JsonField field = findField(object, keys);
    if (!field)
        return std::nullopt;
    if (!field.value->is_string())
        throwWrongKind(field.key, QStringLiteral("texto"), *field.value);
    return QString::fromStdString(field.value->get_ref<const std::string &>());
}

std::optional<qint64> readInt(const Json &object, JsonKeys keys) {
    const JsonField field = findField(object, keys);
    if (!field)
        return std::nullopt;
    // The parser stores whole numbers without a minus sign as unsigned, so they are checked
    // against the signed limit first: 9223372036854775807 passes and 9223372036854775808 throws.
    // Negative numbers go on to the signed read below.
    if (field.value->is_number_unsigned()) {
        const auto value = field.value->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw JsonReadError(
                QStringLiteral("Valor inválido en '%1': número entero fuera de rango").arg(keyText(field.key)));
        return qint64(value);
    }
    if (!field.value->is_number_integer())
        throwWrongKind(field.key, QStringLiteral("número entero"), *field.value);
    return field.value->get<qint64>();
}

std::optional<double> readDouble(const Json &object, JsonKeys keys) {
    const JsonField field = findField(object, keys);
    if (!field)
        return std::nullopt;
    if (!field.value->is_number())
        throwWrongKind(field.key, QStringLiteral("número"), *field.value);
    // Whole numbers are converted, so 5 gives 5.0; above 2^53 some lose their last digits.
    return field.value->get<double>();
}

std::optional<bool> readBool(const Json &object, JsonKeys keys) {
    const JsonField field = findField(object, keys);
    if (!field)
        return std::nullopt;
    if (!field.value->is_boolean())
        throwWrongKind(field.key, QStringLiteral("booleano"), *field.value);
    return field.value->get<bool>();
}

namespace json_detail {

QString elementPrefix(std::string_view key, size_t index) {
    if (key.empty())
        return QStringLiteral("[%1]").arg(index);
    return QStringLiteral("'%1'[%2]").arg(keyText(key)).arg(index);
}

// Prefixes add up as the error climbs through nested lists, as in "En [2]: En 'imagenes'[3]: ...",
// so the message leads to the exact element.
void rethrowInElement(const JsonReadError &error, std::string_view key, size_t index) {
    throw JsonReadError(QStringLiteral("En %1: %2").arg(elementPrefix(key, index), error.text()));
}

void throwElementNotObject(std::string_view key, size_t index, const Json &got) {
    throw JsonReadError(QStringLiteral("Valor inválido en %1: se esperaba objeto, llegó %2")
                            .arg(elementPrefix(key, index), jsonKindName(got)));
}

void rethrowInMember(const JsonReadError &error, std::string_view key) {
    throw JsonReadError(QStringLiteral("En '%1': %2").arg(keyText(key), error.text()));
}

} // namespace json_detail

// Gives a JSON text even for an empty value, never null, so withoutNulls keeps the member.
Json jsonText(const QString &value) {
    return value.toStdString();
}

Json jsonText(const std::optional<QString> &value) {
    return value ? Json(value->toStdString()) : Json();
}

Json jsonInt(const std::optional<qint64> &value) {
    return value ? Json(std::int64_t(*value)) : Json();
}

Json jsonReal(const std::optional<double> &value) {
    return value ? Json(*value) : Json();
}

Json jsonBool(const std::optional<bool> &value) {
    return value ? Json(*value) : Json();
}

Json jsonTextList(const QStringList &value) {
    Json array = Json::array();
    for (const QString &text : value)
        array.push_back(text.toStdString());
    return array;
}

// An absent list becomes null and can be dropped, while an empty one is written as [].
Json jsonTextList(const std::optional<QStringList> &value) {
    return value ? jsonTextList(*value) : Json();
}

// Works on the top level only; nulls inside nested objects or lists stay. The object is taken by
// value because its entries are moved out.
Json withoutNulls(Json object, JsonKeys keep) {
    if (!object.is_object())
        return object;
    auto &source = object.get_ref<Json::object_t &>();
    Json out = Json::object();
    // The keys are unique already: append to the ordered map's storage without a look-up.
    auto &target = static_cast<Json::object_t::Container &>(out.get_ref<Json::object_t &>());
    target.reserve(source.size());
    for (auto &entry : source) {
        // With {"a":null,"b":2,"c":null} and "c" in keep, the result is {"b":2,"c":null}.
        bool kept = !entry.second.is_null();
        for (std::string_view key : keep)
            kept = kept || key == entry.first;
        if (kept)
            target.emplace_back(entry.first, std::move(entry.second));
    }
    return out;
}

QString encodeJson(const Json &value) {
    QString path;
    // The check must come before the dump, which would otherwise put null where the number was.
    if (findNonFinite(value, path))
        throw JsonWriteError(QStringLiteral("No se puede escribir como JSON un número no finito en %1").arg(path));
    return QString::fromStdString(dumpJson(value));
}

} // namespace corvane
