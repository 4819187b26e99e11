/*
 * Converts the platform's message-list error body between JSON and ErrorResponse, and renders its
 * messages as one text. Raw text enters through fromJsonText, which decodes it and passes the
 * object to fromJson. Writing uses the upper-case keys only, whichever spelling was read.
 */
#include "platform/error_response.h"

#include "core/json/base_model.h"
#include "records/json_read.h"

namespace corvane {

ErrorResponse ErrorResponse::fromJson(const Json &json) {
    requireObject(json);
    ErrorResponse e;
    e.aplicativo = readString(json, {"APLICATIVO", "aplicativo"}).value_or(QString());
    e.tipo = readString(json, {"TIPO", "tipo"}).value_or(QString());
    // Without a list `mensajes` stays unset and toJson leaves the key out; an empty list stays set
    // and is written back.
    if (const JsonField field = findField(json, {"MENSAJES", "mensajes"})) {
        if (!field.value->is_array())
            throwWrongKind(field.key, QStringLiteral("lista"), *field.value);
        e.mensajes = stringListFromJson(*field.value);
    }
    e.codigo = readLenientInt(json, {"CODIGO", "codigo"});
    return e;
}

ErrorResponse ErrorResponse::fromJsonText(const QString &text) {
    return fromJson(parseJsonObject(text));
}

Json ErrorResponse::toJson() const {
    Json json = Json::object();
    json["APLICATIVO"] = toStd(aplicativo);
    json["TIPO"] = toStd(tipo);
    if (mensajes)
        json["MENSAJES"] = jsonTextList(*mensajes);
    if (codigo)
        json["CODIGO"] = *codigo;
    return json;
}

QString ErrorResponse::getErrors() const {
    QString out;
    if (!mensajes)
        return out;
    // Messages "A" and "B" give "[A]\n[B]\n", so a non-empty result ends in a line break.
    for (const QString &m : *mensajes)
        out += QLatin1Char('[') + m + QStringLiteral("]\n");
    return out;
}

} // namespace corvane
