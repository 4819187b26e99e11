/*
 * Converts settings rows between JSON and Configuracion. Reading accepts several spellings of a
 * key, treats null like a missing key and throws JsonReadError when a value has the wrong kind.
 * Writing uses one spelling per key, which reading also accepts, and leaves out ids and dates that
 * are not set.
 */
#include "core/settings/configuracion.h"

#include "core/json/date_time_text.h"

#include <initializer_list>
#include <limits>

namespace corvane {

namespace {

// The first of the keys whose value is present and not null; nullptr when none is.
const Json *firstPresent(const Json &map, std::initializer_list<const char *> keys) {
    // The order of the keys decides: with "Id" null and "id" 7 the result is 7, and with both set
    // "Id" wins.
    for (const char *key : keys) {
        const auto it = map.find(key);
        if (it != map.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

[[noreturn]] void wrongKind(const char *key, const char *expected, const Json &value) {
    throw JsonReadError(QStringLiteral("Valor inválido en '%1': se esperaba %2, llegó %3")
                            .arg(QLatin1String(key), QLatin1String(expected), jsonKindName(value)));
}

std::optional<qint64> readInt(const Json &map, std::initializer_list<const char *> keys) {
    const Json *v = firstPresent(map, keys);
    if (!v)
        return std::nullopt;
    // An unsigned number above the qint64 maximum fails this test and ends in wrongKind instead of
    // wrapping to a negative id. So does a fraction such as 3.0, as no conversion is tried.
    if (v->is_number_unsigned() && v->get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(v->get<quint64>());
    if (v->is_number_integer() && !v->is_number_unsigned())
        return v->get<qint64>();
    // The message names the first spelling, even when the value was found under another: "ID"
    // holding a text is reported as 'Id'.
    wrongKind(*keys.begin(), "un número entero", *v);
}

QString readText(const Json &map, std::initializer_list<const char *> keys) {
    const Json *v = firstPresent(map, keys);
    if (!v)
        return QString();
    if (!v->is_string())
        wrongKind(*keys.begin(), "un texto", *v);
    return QString::fromStdString(v->get<std::string>());
}

std::optional<QDateTime> readDate(const Json &map, const char *key) {
    const Json *v = firstPresent(map, {key});
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongKind(key, "una fecha en texto", *v);
    return DateTimeText::parse(QString::fromStdString(v->get<std::string>()));
}

} // namespace

Configuracion Configuracion::fromJson(const Json &map) {
    if (!map.is_object())
        throw JsonReadError(QStringLiteral("Se esperaba un objeto JSON, llegó %1").arg(jsonKindName(map)));
    Configuracion c;
    c.id = readInt(map, {"Id", "id", "ID"});
    c.empresaApiId = readInt(map, {"empresa_api_id", "EMPRESA_API_ID"});
    c.sucursalApiId = readInt(map, {"sucursal_api_id", "SUCURSAL_API_ID"});
    c.nombre = readText(map, {"nombre", "NOMBRE"});
    c.valor = readText(map, {"valor", "VALOR"});
    c.fechaSincronizacionInicial = readDate(map, "fecha_sincronizacion_inicial");
    return c;
}

Json Configuracion::toJson() const {
    Json j = Json::object();
    if (id)
        j["Id"] = *id;
    if (empresaApiId)
        j["empresa_api_id"] = *empresaApiId;
    if (sucursalApiId)
        j["sucursal_api_id"] = *sucursalApiId;
    // Both texts are written even when empty, so a row read without "valor" is written back with
    // "valor" as "".
    j["nombre"] = nombre.toStdString();
    j["valor"] = valor.toStdString();
    if (fechaSincronizacionInicial && fechaSincronizacionInicial->isValid())
        j["fecha_sincronizacion_inicial"] = DateTimeText::write(*fechaSincronizacionInicial).toStdString();
    return j;
}

Configuracion Configuracion::copyWith(const QString &newValor, const std::optional<QDateTime> &newFecha) const {
    Configuracion c = *this;
    c.valor = newValor;
    // No new date means "keep the old one"; this method cannot clear a date.
    if (newFecha)
        c.fechaSincronizacionInicial = newFecha;
    return c;
}

QList<Configuracion> configuracionesListFromJson(const Json &list) {
    if (!list.is_array())
        throw JsonReadError(QStringLiteral("Se esperaba una lista JSON, llegó %1").arg(jsonKindName(list)));
    QList<Configuracion> rows;
    rows.reserve(qsizetype(list.size()));
    // One bad row throws and the whole list is lost; no partial list is returned.
    for (const Json &map : list)
        rows.append(Configuracion::fromJson(map));
    return rows;
}

} // namespace corvane
