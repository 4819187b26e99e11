/*
 * Converts the validation-problem body between JSON and ErrorResponseValid, and turns its
 * per-field problems into text. fromJsonText decodes and delegates to fromJson, which fills the
 * list of field names and texts that toJson and getErrors later walk.
 */
#include "platform/error_response_valid.h"

#include "core/json/base_model.h"
#include "records/json_read.h"

namespace corvane {

ErrorResponseValid ErrorResponseValid::fromJson(const Json &json) {
    requireObject(json);
    ErrorResponseValid e;
    e.type = readString(json, {"type"}).value_or(QString());
    e.title = readString(json, {"title"}).value_or(QString());
    e.status = readLenientInt(json, {"status"});
    e.traceId = readString(json, {"traceId"}).value_or(QString());
    // Looked up directly, not through a read helper: an "errors" of another kind, such as a text,
    // is ignored, while a wrong entry inside the object throws.
    const auto it = json.find("errors");
    if (it != json.end() && it->is_object()) {
        FieldErrors fields;
        for (const auto &[name, texts] : it->items()) {
            // A null entry keeps its field name, so getErrors still shows it, as "[name - ]".
            if (texts.is_null()) {
                fields.emplace_back(toQString(name), QStringList());
                continue;
            }
            if (!texts.is_array())
                throwWrongKind(name, QStringLiteral("lista"), texts);
            fields.emplace_back(toQString(name), stringListFromJson(texts));
        }
        // Set even when the object had no entries, which keeps an empty "errors" distinct from an
        // absent one.
        e.errors = std::move(fields);
    }
    return e;
}

ErrorResponseValid ErrorResponseValid::fromJsonText(const QString &text) {
    return fromJson(parseJsonObject(text));
}

Json ErrorResponseValid::toJson() const {
    Json json = Json::object();
    json["type"] = toStd(type);
    json["title"] = toStd(title);
    if (status)
        json["status"] = *status;
    json["traceId"] = toStd(traceId);
    if (errors) {
        Json map = Json::object();
        for (const auto &[name, texts] : *errors)
            map[toStd(name)] = jsonTextList(texts);
        json["errors"] = std::move(map);
    }
    return json;
}

QString ErrorResponseValid::getErrors() const {
    QString out;
    if (!errors)
        return out;
    // Field "precio" with texts "a" and "b" gives "[precio - a,  b]" and a line break.
    for (const auto &[name, texts] : *errors)
        out +=
            QLatin1Char('[') + name + QStringLiteral(" - ") + texts.join(QStringLiteral(",  ")) + QStringLiteral("]\n");
    return out;
}

} // namespace corvane
