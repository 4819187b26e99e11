/*
 * Creates the input controls through static functions that pass their arguments on to the
 * constructors. The check box, switch and date field are created without a parent, so the caller
 * must place them in a layout or otherwise take ownership.
 */
#pragma once

#include "ui/kit/date_form_field.h"
#include "ui/kit/input_check_box.h"
#include "ui/kit/input_switch.h"
#include "ui/kit/text_form_field.h"

namespace corvane {

// The input controls every form and filter is built from.
class FormWidgets {
public:
    static TextFormField *textFormField(const QString &label, const TextFieldOptions &options = {}) {
        return new TextFormField(label, options);
    }
    static InputCheckBox *inputCheckBox(std::function<void(bool)> onChanged, const QString &label, bool value,
                                        const CheckBoxOptions &options = {}) {
        return new InputCheckBox(std::move(onChanged), label, value, options);
    }
    static InputSwitch *inputSwitch(const QString &label, bool value, const SwitchOptions &options = {}) {
        return new InputSwitch(label, value, options);
    }
    static DateFormField *dateFormField(std::optional<QDate> selected, QDate firstDate, const QString &helpText,
                                        QDate initialDate, const QString &placeholder, QDate lastDate,
                                        DateFormField::OnChanged onChanged, const DateFieldOptions &options = {}) {
        // The three dates share one type and sit between the texts, so swapping two of them still
        // compiles; keep the order of the constructor.
        return new DateFormField(selected, firstDate, helpText, initialDate, placeholder, lastDate,
                                 std::move(onChanged), options);
    }
};

} // namespace corvane
