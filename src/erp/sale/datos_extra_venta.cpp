/*
 * Converts the unit and tax lists between JSON and records. Reading DatosExtraVenta passes each
 * list element to Unit::fromJson or Tax::fromJson, and writing uses the same keys again.
 */
#include "erp/sale/datos_extra_venta.h"

#include "records/json_read.h"

namespace corvane {

Unit Unit::fromJson(const Json &json) {
    requireObject(json);
    Unit u;
    // Only claveSat keeps an absent key apart from an empty text; the other three fall back to an
    // empty QString.
    u.claveSat = readString(json, {"claveSat"});
    u.name = readString(json, {"name"}).value_or(QString());
    u.shortName = readString(json, {"shortName"}).value_or(QString());
    u.uuid = readString(json, {"uuid"}).value_or(QString());
    return u;
}

Json Unit::toJson() const {
    return withoutNulls(Json{{"claveSat", jsonText(claveSat)},
                             {"name", jsonText(name)},
                             {"shortName", jsonText(shortName)},
                             {"uuid", jsonText(uuid)}});
}

DatosExtraVenta DatosExtraVenta::fromJson(const Json &json) {
    requireObject(json);
    DatosExtraVenta d;
    // The is_array test makes a "taxList" that is, say, a number leave the member at none instead
    // of throwing.
    if (const JsonField taxes = findField(json, {"taxList"}); taxes && taxes.value->is_array())
        d.taxList = readObjectList(*taxes.value, Tax::fromJson, taxes.key);
    if (const JsonField units = findField(json, {"unitList"}); units && units.value->is_array())
        d.unitList = readObjectList(*units.value, Unit::fromJson, units.key);
    return d;
}

Json DatosExtraVenta::toJson() const {
    return withoutNulls(Json{{"taxList", jsonRecords(taxList)}, {"unitList", jsonRecords(unitList)}});
}

} // namespace corvane
