#pragma once

#include <QString>

#include <nlohmann/json.hpp>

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

// Parses a JSON text; throws JsonReadError ("JSON mal formado: ...") when it is not one.
Json parseJson(std::string_view text);
Json parseJson(const QByteArray &text);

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
