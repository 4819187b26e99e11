#include "platform/platform_answer.h"

#include "platform/api_corvane.h"

#include "core/helpers/failure.h"
#include "core/json/json.h"
#include "core/json/valid_json_reader.h"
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
    const std::string_view view(utf8.constData(), size_t(utf8.size()));
    // A text the fast reader takes nests within the bound; any other is checked first.
    std::optional<Json> decoded = readValidJson(view);
    if (!decoded) {
        if (jsonNestsDeeperThan(view, kMaxJsonDepth))
            throw Failure(APICorvane::tooDeepMessage());
        try {
            decoded = Json::parse(utf8.cbegin(), utf8.cend(), nullptr, /*allow_exceptions=*/false);
        } catch (const Json::exception &) {
            decoded = Json(Json::value_t::discarded); // a number beyond the reals
        }
    }
    if (decoded->is_discarded()) {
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
