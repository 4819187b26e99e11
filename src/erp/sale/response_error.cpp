/*
 * Turns the JSON body of a failed call into a record and derives one error text from it.
 * resErrorFromJson parses the text and passes the object to ResponseError::fromJson, which accepts
 * loose types for the code and the texts but is strict about the page list. getError then works on
 * the filled record and turns to reasonName only when none of its texts is usable.
 */
#include "erp/sale/response_error.h"

#include "erp/sale/sale_json.h"

#include "core/json/base_model.h"
#include "records/json_read.h"

#include <utility>

namespace corvane {

ResponseError ResponseError::fromJson(const Json &json) {
    requireObject(json);
    ResponseError e;
    e.code = readLenientInt(json, {"code"}).value_or(0);
    e.message = sale_json::anyText(json, "message").value_or(QString());
    e.description = sale_json::anyText(json, "description").value_or(QString());
    if (const JsonField page = findField(json, {"page"})) {
        // The exact two-character text "[]" counts as an empty list, while other texts, even "[
        // ]", go on to the throw below. The is_string test has to come first because
        // get<std::string>() needs a string value.
        const bool emptyText = page.value->is_string() && page.value->get<std::string>() == "[]";
        if (!emptyText) {
            if (!page.value->is_array())
                throwWrongKind(page.key, QStringLiteral("lista"), *page.value);
            e.page = stringListFromJson(*page.value);
        }
    }
    return e;
}

Json ResponseError::toJson() const {
    return Json{{"code", code},
                {"message", jsonText(message)},
                {"description", jsonText(description)},
                {"page", jsonTextList(page)}};
}

std::optional<QString> ResponseError::getError() const {
    QString first;
    // With the entries "  " and " Sin stock " the loop skips the blank one and stops at "Sin
    // stock", so description and message are not looked at.
    for (const QString &entry : page) {
        if (!entry.trimmed().isEmpty()) {
            first = entry.trimmed();
            break;
        }
    }
    if (!first.isEmpty())
        return first;
    if (!description.trimmed().isEmpty())
        return description.trimmed();
    if (!message.trimmed().isEmpty())
        return message.trimmed();
    // fromJson also stores 0 for an absent or unconvertible code, so none here means that the
    // record holds neither a text nor a usable code.
    if (code == 0)
        return std::nullopt;
    // 404 gives "NotFound"; 418 is not in the table and gives "418".
    return reasonName(code).value_or(QString::number(code));
}

std::optional<QString> ResponseError::reasonName(qint64 code) {
    static const std::pair<int, const char *> table[] = {{100, "Continue"},
                                                         {101, "SwitchingProtocols"},
                                                         {102, "Processing"},
                                                         {200, "OK"},
                                                         {201, "Created"},
                                                         {202, "Accepted"},
                                                         {204, "NoContent"},
                                                         {206, "PartialContent"},
                                                         {301, "MovedPermanently"},
                                                         {302, "Found"},
                                                         {304, "NotModified"},
                                                         {307, "TemporaryRedirect"},
                                                         {308, "PermanentRedirect"},
                                                         {400, "BadRequest"},
                                                         {401, "Unauthorized"},
                                                         {403, "Forbidden"},
                                                         {404, "NotFound"},
                                                         {405, "MethodNotAllowed"},
                                                         {409, "Conflict"},
                                                         {410, "Gone"},
                                                         {415, "UnsupportedMediaType"},
                                                         {422, "UnprocessableEntity"},
                                                         {429, "TooManyRequests"},
                                                         {500, "InternalServerError"},
                                                         {501, "NotImplemented"},
                                                         {502, "BadGateway"},
                                                         {503, "ServiceUnavailable"},
                                                         {504, "GatewayTimeout"}};
    // The int key is widened to qint64 for the comparison, so a very large code can not wrap round
    // into a match.
    for (const auto &[known, name] : table)
        if (known == code)
            return QString::fromLatin1(name);
    return std::nullopt;
}

ResponseError resErrorFromJson(const QString &text) {
    return ResponseError::fromJson(parseJsonObject(text));
}

} // namespace corvane
