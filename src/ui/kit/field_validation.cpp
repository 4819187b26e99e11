/*
 * Decides whether a field's text is acceptable and marks required labels, without keeping any
 * state.
 */
#include "ui/kit/field_validation.h"

namespace corvane {

std::optional<QString> FieldValidation::validate(bool isRequired, const FieldValidator &validator,
                                                 const QString &msgError, const QString &text) {
    if (!isRequired)
        return std::nullopt;
    // A validator replaces the empty check, so it also receives empty text and msgError goes
    // unused.
    if (validator)
        return validator(text);
    if (text.isEmpty())
        return msgError;
    return std::nullopt;
}

QString FieldValidation::label(const QString &label, bool isRequired) {
    if (isRequired && !label.isEmpty())
        return label + QStringLiteral(" *");
    return label;
}

} // namespace corvane
