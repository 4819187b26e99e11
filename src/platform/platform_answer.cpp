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
PlatformAnswer::Unwrapped PlatformAnswer::unwrap(const QString &text, const QString &contentType) {
    if (text.isEmpty())
        return {text, nullptr};
    if (APICorvane::withHTMLResponse(text, contentType)) {
        DebugOutput::print(QStringLiteral("Exception: HTML response or empty data"));
        return {text, nullptr};
    }
    const QByteArray utf8 = text.toUtf8();
    std::optional<Json> decoded = tryParseJson(utf8);
    if (!decoded) {
        // Refused: too deep to be read at all, or no JSON (then the text stays as it came).
        if (jsonNestsDeeperThan(std::string_view(utf8.constData(), size_t(utf8.size())), kMaxJsonDepth))
            throw Failure(APICorvane::tooDeepMessage());
        DebugOutput::print(QStringLiteral("Exception: la respuesta no es JSON"));
        return {text, nullptr};
    }
    const auto it = decoded->is_object() ? decoded->find("data") : decoded->end();
    if (!decoded->is_object() || it == decoded->end())
        return {text, std::make_shared<const Json>(std::move(*decoded))};
    if (it->is_string())
        return {toQString(it->get<std::string>()), nullptr};
    return {toQString(dumpJson(*it)), nullptr};
}

} // namespace corvane
