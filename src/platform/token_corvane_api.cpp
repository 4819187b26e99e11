/*
 * Reads the platform's login answer into TokenCorvaneApi and writes it back as JSON. fromJsonText
 * decodes the text and delegates to fromJson, which reads the two dates through readIsoDate. One
 * unreadable date makes the whole reading throw, so no token comes back from such an answer.
 */
#include "platform/token_corvane_api.h"

#include "core/json/date_time_text.h"
#include "records/json_read.h"

namespace corvane {

namespace {

// An absent date gives no value, but a text that is present and does not parse throws with the
// key's name in the message.
std::optional<QDateTime> readIsoDate(const Json &json, std::string_view key) {
    const std::optional<QString> text = readString(json, {key});
    if (!text)
        return std::nullopt;
    std::optional<QDateTime> date = DateTimeText::parse(*text);
    // The key's length is passed along because a string_view need not end in a zero byte.
    if (!date)
        throw JsonReadError(QStringLiteral("Valor inválido en '%1': la fecha no está en formato ISO-8601")
                                .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
    return date;
}

} // namespace

TokenCorvaneApi TokenCorvaneApi::fromJson(const Json &json) {
    requireObject(json);
    TokenCorvaneApi t;
    t.token = readString(json, {"token"}).value_or(QString());
    t.username = readString(json, {"username"}).value_or(QString());
    // An absent id becomes 0, and toJson then writes that 0, so the two cases can't be told apart
    // afterwards.
    t.usuarioId = readInt(json, {"usuarioId"}).value_or(0);
    t.empresaId = readInt(json, {"empresaId"}).value_or(0);
    t.sucursalId = readInt(json, {"sucursalId"}).value_or(0);
    t.rol = readString(json, {"rol"}).value_or(QString());
    t.fechaCreacion = readIsoDate(json, "fechaCreacion");
    t.fechaExpira = readIsoDate(json, "fechaExpira");
    return t;
}

TokenCorvaneApi TokenCorvaneApi::fromJsonText(const QString &text) {
    return fromJson(parseJsonObject(text));
}

Json TokenCorvaneApi::toJson() const {
    Json json = Json::object();
    json["token"] = toStd(token);
    json["username"] = toStd(username);
    json["usuarioId"] = usuarioId;
    json["empresaId"] = empresaId;
    json["sucursalId"] = sucursalId;
    json["rol"] = toStd(rol);
    if (fechaCreacion)
        json["fechaCreacion"] = toStd(DateTimeText::write(*fechaCreacion));
    if (fechaExpira)
        json["fechaExpira"] = toStd(DateTimeText::write(*fechaExpira));
    return json;
}

} // namespace corvane
