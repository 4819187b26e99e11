#include "platform/platform_answer.h"

#include "platform/api_corvane.h"

#include "core/helpers/failure.h"
#include "core/json/json.h"
#include "core/log/debug_output.h"

#include <optional>
#include <string_view>

namespace corvane {

// "data" unwrapping: a JSON object with a member "data" is replaced by that member (a text
// member as it is, anything else as its JSON text). Anything else stays as it is. A text
// nested deeper than the JSON bound is refused (Failure): nothing recursive may read it.
QString PlatformAnswer::unwrapData(const QString &text, const QString &contentType) {
    if (text.isEmpty())
        return text;
    if (APICorvane::withHTMLResponse(text, contentType)) {
        DebugOutput::print(QStringLiteral("Exception: HTML response or empty data"));
        return text;
    }
    const QByteArray utf8 = text.toUtf8();
    if (jsonNestsDeeperThan(std::string_view(utf8.constData(), size_t(utf8.size())), kMaxJsonDepth))
        throw Failure(APICorvane::tooDeepMessage());
    const std::optional<Json> decoded = tryParseJson(utf8);
    if (!decoded) {
        DebugOutput::print(QStringLiteral("Exception: la respuesta no es JSON"));
        return text;
    }
    if (!decoded->is_object())
        return text;
    const auto it = decoded->find("data");
    if (it == decoded->end())
        return text;
    if (it->is_string())
        return toQString(it->get<std::string>());
    return toQString(dumpJson(*it));
}

} // namespace corvane
