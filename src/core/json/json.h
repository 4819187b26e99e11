#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane {

// Wire and record JSON: keeps key order, tells 3 from 3.0 and writes reals with a point.
using Json = nlohmann::ordered_json;

// A JSON text or value that a reader cannot accept. The message is Spanish and is shown
// to the user or logged as it stands.
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit JsonReadError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// The deepest nesting of arrays and objects that a parsed text may have. Deeper texts are
// refused before any value is built, so no recursive copy, dump or redaction ever sees one.
inline constexpr int kMaxJsonDepth = 256;

// Parses a JSON text; throws JsonReadError ("JSON mal formado: ...") when it is not one, and
// ("JSON demasiado anidado: ...") when it nests deeper than kMaxJsonDepth.
Json parseJson(std::string_view text);
Json parseJson(const QByteArray &text);
// The same without exceptions: no value for a text that parseJson refuses.
std::optional<Json> tryParseJson(std::string_view text);
std::optional<Json> tryParseJson(const QByteArray &text);

// True when the brackets of the text (counted outside strings) nest deeper than `limit`.
// Linear and without recursion; a malformed text is judged by its brackets alone.
bool jsonNestsDeeperThan(std::string_view text, int limit);

// The compact text of a value (the form sent on the wire).
std::string dumpJson(const Json &value);
QByteArray dumpJsonBytes(const Json &value);

inline QString toQString(const std::string &s) {
    return QString::fromStdString(s);
}
inline std::string toStd(const QString &s) {
    return s.toStdString();
}

// Short Spanish name of a value's kind ("texto", "número entero", ...), for error messages.
QString jsonKindName(const Json &value);

} // namespace corvane
