#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// A validator answers nothing for a valid text and an error text otherwise; an empty error
// text still marks the field invalid (a red outline without a message).
using FieldValidator = std::function<std::optional<QString>(const QString &)>;

class FieldValidation {
public:
    static inline const QString kDefaultMessage = QStringLiteral("Campo requerido*");

    // Not required: always valid, the validator is not called. Required: the screen's
    // validator decides; without one, a text that is not empty is valid (blanks count).
    static std::optional<QString> validate(bool isRequired, const FieldValidator &validator, const QString &msgError,
                                           const QString &text);
    // The label of a required field gets " *" (an empty label stays empty).
    static QString label(const QString &label, bool isRequired);
};

} // namespace corvane
