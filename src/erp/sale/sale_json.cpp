/*
 * Reads loosely typed members of ERP answers as text and decodes JSON texts that must hold an
 * object.
 */
#include "erp/sale/sale_json.h"

#include "records/json_read.h"

namespace corvane::sale_json {

std::optional<QString> anyText(const Json &object, std::string_view key) {
    const JsonField field = findField(object, {key});
    if (!field)
        return std::nullopt;
    // dump() would put quotes around a text.
    if (field.value->is_string())
        return QString::fromStdString(field.value->get<std::string>());
    return QString::fromStdString(field.value->dump());
}

Json decodeObject(const QString &text) {
    return parseJsonObject(text);
}

} // namespace corvane::sale_json
