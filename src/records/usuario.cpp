/*
 * Reads a user whose company and roles arrive as JSON text inside the JSON, and writes it in full
 * or with the password masked. Usuario::fromJson leaves the members of unusual form to three local
 * readers, which rethrow a nested JsonReadError under their own key. Output does not mirror input:
 * the company is read from a text but written as a nested object. toString builds on
 * toRedactedJson, so the password does not appear in it.
 */
#include "records/usuario.h"

#include "records/json_read.h"

#include <limits>

namespace corvane {

namespace {

// "empresa": a JSON text that holds the company object.
std::optional<EmpresaCV> readEmpresa(const Json &json) {
    const JsonField field = findField(json, {"empresa"});
    if (!field)
        return std::nullopt;
    if (!field.value->is_string())
        throwWrongKind(field.key, QStringLiteral("texto JSON de un objeto"), *field.value);
    try {
        // get_ref gives the stored text without a copy and throws for any other kind, so it relies
        // on the is_string test above.
        return empresaCVFromJson(QString::fromStdString(field.value->get_ref<const std::string &>()));
    } catch (const JsonReadError &e) {
        json_detail::rethrowInMember(e, field.key);
    }
}

// "roles": a JSON text that holds the array of role objects. An array value is taken in its
// text form, which only an empty array survives.
std::vector<Rol> readRoles(const Json &json) {
    const JsonField field = findField(json, {"roles"});
    if (!field)
        return {};
    // This has to precede the text test, which would reject an empty array along with every other
    // array.
    if (field.value->is_array() && field.value->empty())
        return {};
    if (!field.value->is_string())
        throwWrongKind(field.key, QStringLiteral("texto JSON de una lista"), *field.value);
    try {
        return rolesFromJson(QString::fromStdString(field.value->get_ref<const std::string &>()));
    } catch (const JsonReadError &e) {
        json_detail::rethrowInMember(e, field.key);
    }
}

// "sucursales_ids": an array of whole numbers, or the text "[]" for none.
std::vector<qint64> readSucursalesIds(const Json &json) {
    const JsonField field = findField(json, {"sucursales_ids"});
    if (!field)
        return {};
    // The comparison is exact: the texts "[ ]" and "[1]" go on to the array test and fail there.
    if (field.value->is_string() && field.value->get_ref<const std::string &>() == "[]")
        return {};
    if (!field.value->is_array())
        throwWrongKind(field.key, QStringLiteral("lista de números enteros"), *field.value);
    try {
        return sucursalesIdsFromJson(*field.value);
    } catch (const JsonReadError &e) {
        json_detail::rethrowInMember(e, field.key);
    }
}

} // namespace

Usuario Usuario::fromJson(const Json &json) {
    requireObject(json);
    Usuario u;
    u.id = readInt(json, {"id"});
    u.empresaId = readInt(json, {"empresa_Id"});
    u.nombre = readString(json, {"nombre"});
    u.pwd = readString(json, {"pwd"});
    u.correo = readString(json, {"correo"});
    u.telefono = readString(json, {"telefono"});
    u.estatus = readString(json, {"estatus"});
    u.imagenPerfil = readString(json, {"imagen_perfil"});
    u.activacionCorreo = readBool(json, {"activacion_Correo"});
    u.fechaRegistro = readString(json, {"fecha_Registro"});
    u.numWhatsapp = readString(json, {"num_Whatsapp"});
    // Of the numbers read here, this is the one that goes through BaseModel::toInt; id and
    // empresa_Id use the strict reader.
    u.clienteId = readLenientInt(json, {"cliente_Id"});
    u.empresa = readEmpresa(json);
    u.rol = readObjectMember(json, {"rol"}, Rol::fromJson);
    u.roles = readRoles(json);
    u.sucursalesIds = readSucursalesIds(json);
    u.nombreRol = readString(json, {"nombre_Rol"});
    u.nombreEmpresa = readString(json, {"nombre_Empresa"});
    return u;
}

Json Usuario::toJson() const {
    Json ids = Json::array();
    // qint64 is long long, which on some platforms is a different type from std::int64_t; the cast
    // settles the integer type handed to Json.
    for (qint64 sucursalId : sucursalesIds)
        ids.push_back(std::int64_t(sucursalId));
    // Without an id, activacion_Correo goes out as true whatever the member holds; with an id, the
    // stored value goes out, or no key if it is unset. The branch ids are an array and not null,
    // so a user without branches still sends an empty list.
    return withoutNulls({
        {"id", jsonInt(id)},
        {"empresa_Id", jsonInt(empresaId)},
        {"pwd", jsonText(pwd)},
        {"nombre", jsonText(nombre)},
        {"activacion_Correo", id ? jsonBool(activacionCorreo) : Json(true)},
        {"correo", jsonText(correo)},
        {"estatus", jsonText(estatus)},
        {"fecha_Registro", jsonText(fechaRegistro)},
        {"imagen_perfil", jsonText(imagenPerfil)},
        {"num_Whatsapp", jsonText(numWhatsapp)},
        {"telefono", jsonText(telefono)},
        {"empresa", jsonRecord(empresa)},
        {"rol", jsonRecord(rol)},
        {"nombre_Empresa", jsonText(nombreEmpresa)},
        {"nombre_Rol", jsonText(nombreRol)},
        {"sucursales_ids", ids},
        {"cliente_Id", jsonInt(clienteId)},
        {"roles", jsonRecords(roles)},
    });
}

// Masks a fresh tree from toJson, so the record itself keeps its password.
Json Usuario::toRedactedJson() const {
    Json json = toJson();
    // toJson drops an absent pwd, and assigning through the index would create the key, making a
    // user without a password look as if there were one.
    if (json.contains("pwd"))
        json["pwd"] = "***";
    // The company inside the tree was written in full by toJson, so its own redacted form replaces
    // it whole.
    if (empresa)
        json["empresa"] = empresa->toRedactedJson();
    return json;
}

QString Usuario::toString() const {
    return QStringLiteral("Usuario") + encodeJson(toRedactedJson());
}

Usuario usuarioFromJson(const QString &text) {
    return Usuario::fromJson(parseJsonObject(text));
}

std::vector<qint64> sucursalesIdsFromJson(const Json &array) {
    requireArray(array);
    std::vector<qint64> ids;
    ids.reserve(array.size());
    for (size_t i = 0; i < array.size(); ++i) {
        const Json &element = array[i];
        // Json may hold a whole number as unsigned, with a range beyond qint64.
        // 9223372036854775807 passes, while 9223372036854775808 is refused here because the
        // conversion below would change its value. A number written as 5.0 is a floating value and
        // is refused too.
        const bool whole = element.is_number_integer() &&
                           (!element.is_number_unsigned() ||
                            element.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()));
        // One bad element rejects the whole list; the index goes into the message to show which
        // one it was.
        if (!whole)
            throw JsonReadError(QStringLiteral("Valor inválido en %1: se esperaba número entero, llegó %2")
                                    .arg(json_detail::elementPrefix({}, i), jsonKindName(element)));
        ids.push_back(element.get<qint64>());
    }
    return ids;
}

} // namespace corvane
