#include "core/json/json.h"

#include <QByteArray>

namespace corvane {

Json parseJson(std::string_view text) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error &e) {
        throw JsonReadError(QStringLiteral("JSON mal formado: %1").arg(QString::fromUtf8(e.what())));
    }
}

Json parseJson(const QByteArray &text) {
    return parseJson(std::string_view(text.constData(), size_t(text.size())));
}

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
