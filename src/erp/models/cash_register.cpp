/*
 * Reads and writes the cash-register answer: the list reader runs CashRegisters::fromJson on each
 * element, and the writer goes back through jsonRecords.
 */
#include "erp/models/cash_register.h"

#include "erp/models/erp_json.h"

namespace corvane {

using namespace erp_json;

CashRegisters CashRegisters::fromJson(const Json &json) {
    requireObject(json);
    CashRegisters c;
    c.name = textOrEmpty(json, {"name"});
    c.uuid = textOrEmpty(json, {"uuid"});
    // An absent flag becomes false here, so the writer has a plain bool to put out and needs no
    // null form.
    c.deletable = boolOrFalse(json, {"deletable"});
    c.inUse = boolOrFalse(json, {"inUse"});
    c.status = textOrEmpty(json, {"status"});
    return c;
}

Json CashRegisters::toJson() const {
    return Json{{"name", jsonText(name)},
                {"uuid", jsonText(uuid)},
                {"deletable", deletable},
                {"inUse", inUse},
                {"status", jsonText(status)}};
}

CashRegistersList CashRegistersList::fromJson(const Json &json) {
    requireObject(json);
    CashRegistersList l;
    // arrayOrEmpty throws for a non-list and gives an empty array for none, so readObjectList gets
    // an array in either case.
    l.cashRegisters = readObjectList(arrayOrEmpty(json, "cashRegisters"), CashRegisters::fromJson, "cashRegisters");
    return l;
}

Json CashRegistersList::toJson() const {
    return Json{{"cashRegisters", jsonRecords(cashRegisters)}};
}

} // namespace corvane
