/*
 * Turns the JSON of a login answer into a checked record, or into the Spanish text of the first
 * problem met. Small readers for texts, whole numbers and dates each find a member under its main
 * or second name and check its type. The record is filled in a fixed order (token, user name, the
 * ids, expiry, role) and handed out only when complete, so a caller does not see a half-read
 * answer.
 */
#include "state/login_answer.h"

#include "core/json/base_model.h"

#include <limits>
#include <string>

namespace corvane {

namespace {

struct MemberName {
    const char *name;
    const char *twin; // null: no second name
};

// The second name counts only when the first is absent. A first name that holds null is still
// found, so {"usuario_Id": null, "usuarioId": 7} is refused as not a whole number. The pointer
// leads into the answer and must not outlive it.
const Json *findMember(const Json &answer, const MemberName &member) {
    auto it = answer.find(member.name);
    if (it != answer.end())
        return &*it;
    if (member.twin) {
        it = answer.find(member.twin);
        if (it != answer.end())
            return &*it;
    }
    return nullptr;
}

// Error texts name the main member even when the second name was tried or supplied the value.
QString missing(const MemberName &member) {
    return QStringLiteral("falta el campo \"%1\"").arg(QString::fromUtf8(member.name));
}

QString wrongType(const MemberName &member, const QString &expected) {
    return QStringLiteral("el campo \"%1\" no es %2").arg(QString::fromUtf8(member.name), expected);
}

// Value and error are both QString, so they are told apart by index (0 value, 1 error) and by ok,
// not by type. An empty text is accepted.
std::variant<QString, QString> text(const Json &answer, const MemberName &member, bool *ok) {
    *ok = false;
    const Json *value = findMember(answer, member);
    if (!value)
        return std::variant<QString, QString>(std::in_place_index<1>, missing(member));
    if (!value->is_string())
        return std::variant<QString, QString>(std::in_place_index<1>, wrongType(member, QStringLiteral("un texto")));
    *ok = true;
    return std::variant<QString, QString>(std::in_place_index<0>, QString::fromStdString(value->get<std::string>()));
}

std::variant<qint64, QString> wholeNumber(const Json &answer, const MemberName &member) {
    const Json *value = findMember(answer, member);
    if (!value)
        return missing(member);
    // The JSON library also reports unsigned values as integers, so they are kept out here and get
    // the range check below.
    if (value->is_number_integer() && !value->is_number_unsigned())
        return qint64(value->get<std::int64_t>());
    // 9223372036854775807 still fits; one more is refused instead of turning negative. A number
    // with a fraction part, such as 5.0, matches neither branch.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()))
        return qint64(value->get<std::uint64_t>());
    return wrongType(member, QStringLiteral("un número entero"));
}

std::variant<std::optional<QDateTime>, QString> date(const Json &answer, const MemberName &member) {
    const Json *value = findMember(answer, member);
    if (!value)
        return missing(member);
    if (!value->is_string() && !value->is_number())
        return wrongType(member, QStringLiteral("una fecha"));
    // An exception, no value and an invalid date all end in the same error text, so a returned
    // date is present and valid.
    try {
        std::optional<QDateTime> parsed = BaseModel::toDate(*value);
        if (!parsed || !parsed->isValid())
            return wrongType(member, QStringLiteral("una fecha"));
        return parsed;
    } catch (const std::exception &) {
        return wrongType(member, QStringLiteral("una fecha"));
    }
}

} // namespace

std::variant<LoginAnswer, QString> LoginAnswer::read(const Json &answer) {
    if (!answer.is_object())
        return QStringLiteral("la respuesta no es un objeto JSON");
    LoginAnswer out;
    bool ok = false;

    auto token = text(answer, {"token", nullptr}, &ok);
    if (!ok)
        return std::get<1>(token);
    out.token = std::get<0>(token);

    auto userName = text(answer, {"userName", "username"}, &ok);
    if (!ok)
        return std::get<1>(userName);
    out.userName = std::get<0>(userName);

    const std::pair<MemberName, qint64 LoginAnswer::*> ids[] = {
        {{"usuario_Id", "usuarioId"}, &LoginAnswer::usuarioId},
        {{"empresa_Id", "empresaId"}, &LoginAnswer::empresaId},
        {{"sucursal_Id", "sucursalId"}, &LoginAnswer::sucursalId},
    };
    for (const auto &[member, field] : ids) {
        // The first bad id ends the read, so its error hides later ones.
        auto id = wholeNumber(answer, member);
        if (const QString *error = std::get_if<QString>(&id))
            return *error;
        out.*field = std::get<qint64>(id);
    }

    auto expiry = date(answer, {"fecha_Expira", "fechaExpira"});
    if (const QString *error = std::get_if<QString>(&expiry))
        return *error;
    out.fechaExpira = std::get<std::optional<QDateTime>>(expiry);

    auto rol = text(answer, {"rol", nullptr}, &ok);
    if (!ok)
        return std::get<1>(rol);
    out.rol = std::get<0>(rol);
    return out;
}

} // namespace corvane
