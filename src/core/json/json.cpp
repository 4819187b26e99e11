/*
 * Reads and writes JSON text for the rest of the program. Parsing tries the fast reader first; a
 * text it refuses has its nesting measured and only then goes to nlohmann, which may still accept
 * it or explain the error. The throwing and the non-throwing parser follow the same steps, so they
 * accept the same texts. The depth check must precede the nlohmann parse, since it keeps overly
 * nested values from being built.
 */
#include "core/json/json.h"

#include "core/json/valid_json_reader.h"

#include <QByteArray>

#include <utility>

namespace corvane {

bool jsonNestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        // Brackets inside strings do not count. A backslash marks the next character as escaped,
        // so an escaped quote does not end the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // Depth is raised before the comparison: with limit 2, "[[" passes and the third
            // bracket returns true.
            if (++depth > limit)
                return true;
            break;
        case ']':
        case '}':
            // A stray closing bracket must not push the depth below zero, or it would hide later
            // nesting.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

Json parseJson(std::string_view text) {
    if (std::optional<Json> valid = readValidJson(text))
        return std::move(*valid);
    // Refused by the fast reader: the checks below say why (or read what only they accept).
    if (jsonNestsDeeperThan(text, kMaxJsonDepth))
        throw JsonReadError(QStringLiteral("JSON demasiado anidado: más de %1 niveles; no se leyó").arg(kMaxJsonDepth));
    try {
        return Json::parse(text);
    } catch (const Json::exception &e) {
        // A syntax error, or a number beyond the reals (which nlohmann reports as out of range).
        throw JsonReadError(QStringLiteral("JSON mal formado: %1").arg(QString::fromUtf8(e.what())));
    }
}

Json parseJson(const QByteArray &text) {
    return parseJson(std::string_view(text.constData(), size_t(text.size())));
}

std::optional<Json> tryParseJson(std::string_view text) {
    if (std::optional<Json> valid = readValidJson(text))
        return valid;
    if (jsonNestsDeeperThan(text, kMaxJsonDepth))
        return std::nullopt;
    try {
        // Without exceptions nlohmann still throws for a number beyond the reals.
        Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded())
            return std::nullopt;
        return value;
    } catch (const Json::exception &) {
        return std::nullopt;
    }
}

std::optional<Json> tryParseJson(const QByteArray &text) {
    return tryParseJson(std::string_view(text.constData(), size_t(text.size())));
}

// Without indentation and with non-ASCII characters left unescaped. Invalid UTF-8 is replaced,
// where the default handler would throw.
std::string dumpJson(const Json &value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

QByteArray dumpJsonBytes(const Json &value) {
    return QByteArray::fromStdString(dumpJson(value));
}

QString jsonKindName(const Json &value) {
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("nulo");
    case Json::value_t::boolean:
        return QStringLiteral("booleano");
    // Signedness is a storage detail, so both kinds share one name.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("número entero");
    case Json::value_t::number_float:
        return QStringLiteral("número real");
    case Json::value_t::string:
        return QStringLiteral("texto");
    case Json::value_t::array:
        return QStringLiteral("lista");
    case Json::value_t::object:
        return QStringLiteral("objeto");
    default:
        return QStringLiteral("desconocido");
    }
}

} // namespace corvane
