/*
 * Splits a typed loading dropdown into a thin template and a plain widget, since a Qt class with
 * `Q_OBJECT` cannot be a template. `AppAsyncDropdownRow<T>` turns the typed fields into an
 * `AsyncRowModel` of strings and flags, and wraps the typed callbacks in ones that take an index.
 * The widget knows only indices, so the displayed strings and the captured items must keep the
 * same order. The model is resolved once, at creation; a new list state or theme needs a new row.
 */
#pragma once

#include "ui/kit/choice_dropdown.h"
#include "ui/kit/display_text.h"
#include "ui/theme/app_theme.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace corvane {

class AppTextLabel;
class KitButton;
class Spinner;

// The state of an item list that loads: loading, an error, or the list.
template <typename T> struct AsyncList {
    // `error` is meaningful only for the error kind and `items` only for data; the factories below
    // keep to that.
    enum class Kind { loading, error, data };
    Kind kind = Kind::loading;
    QString error{};
    std::vector<T> items{};

    // Relies on the default of `kind`, so a default-constructed list is also loading.
    static AsyncList loading() { return {}; }
    static AsyncList failed(QString message) { return {Kind::error, std::move(message), {}}; }
    static AsyncList of(std::vector<T> items) { return {Kind::data, {}, std::move(items)}; }
};

// Everything the row shows, resolved from its fields and the list state.
struct AsyncRowModel {
    // Has no separate state for a disabled row: that is a list whose `menuEnabled` is false.
    enum class State { loading, error, list };
    State state = State::loading;
    QString errorText; // only in the error state
    QString label;     // empty: no label box
    bool plainLabel = false;
    double labelWidth = 120;
    QStringList items;
    // Index into `items`; -1 means that no entry is selected at first.
    int preselected = -1;
    QString hint;
    bool menuEnabled = false;
    bool showSpinner = false;
    bool showClear = false;
    bool clearEnabled = false;
    double maxWidth = 300;
    DropdownLook look;
};

// The labelled dropdown over a list that loads. Built by `AppAsyncDropdownRow<T>`.
class AsyncDropdownRow : public QWidget {
    Q_OBJECT
public:
    // Any of these may be empty and is then skipped. They speak in item indices, and the validator
    // must also accept an index outside the list, such as -1 for no choice.
    struct Callbacks {
        std::function<void(int)> onChosen{};
        std::function<void()> onClear{};
        std::function<void()> onOpen{};
        std::function<std::optional<QString>(int)> validator{};
    };

    AsyncDropdownRow(const AsyncRowModel &model, Callbacks callbacks, QWidget *parent = nullptr);

    // The model as given at construction; later choices in the dropdown do not change it.
    const AsyncRowModel &model() const { return m_model; }
    // Null in the error state, as are the clear button, spinner and message label.
    ChoiceDropdown *dropdown() const { return m_dropdown; }
    KitButton *clearButton() const { return m_clear; }
    Spinner *spinner() const { return m_spinner; }
    // Set only in the error state, the reverse of the other widgets.
    AppTextLabel *errorLabel() const { return m_error; }
    AppTextLabel *messageLabel() const { return m_message; }
    // Runs the validator on the chosen entry and shows its message; true when valid.
    bool validate();

private:
    AsyncRowModel m_model;
    Callbacks m_callbacks;
    // These widgets belong to the Qt parent tree, so the row does not delete them itself.
    ChoiceDropdown *m_dropdown = nullptr;
    KitButton *m_clear = nullptr;
    Spinner *m_spinner = nullptr;
    AppTextLabel *m_error = nullptr;
    AppTextLabel *m_message = nullptr;
};

// The fields of the row, by value type.
template <typename T> struct AsyncDropdownFields {
    QString label{};
    AsyncList<T> state{};
    // Optional: without it the text comes from `displayText()` where the type has one.
    std::function<QString(const T &)> itemLabel{};
    QString hint{};
    // Receives no value when nothing is chosen, so a required field can be reported.
    std::function<std::optional<QString>(const std::optional<T> &)> validator{};
    std::function<void(const T &)> onChanged{};
    std::function<void()> onClear{};
    // Decides only whether the clear button appears; the entry marked at first comes from
    // `isSelected`. Both must be given for a row that shows its selection and can clear it.
    std::optional<T> currentSelection{};
    std::optional<QColor> fillColor{};
    std::optional<QColor> textColor{};
    std::function<bool(const T &)> isSelected{};
    bool enabled = true;
    bool plainLabel = false;
    double labelWidth = 120;
    std::optional<double> fontSize{};
    std::optional<double> maxWidth{};
    std::function<void()> onOpen{};
};

class AsyncDropdownRowModels {
public:
    // "Error al cargar " and the label without its ":", trimmed.
    static QString errorText(const QString &label);
    // The shared part of the resolution (colours, state, flags).
    static AsyncRowModel base(const QString &label, bool loading, bool failed, const QString &hint, bool enabled,
                              bool hasClear, bool hasSelection, std::optional<QColor> fillColor,
                              std::optional<QColor> textColor, std::optional<double> fontSize,
                              std::optional<double> maxWidth, bool plainLabel, double labelWidth,
                              const ThemeData &theme);
};

template <typename T> class AppAsyncDropdownRow {
public:
    // Needs no widget, so the result can be inspected on its own. Items are added only for a
    // loaded list, which leaves `items` empty and `preselected` at -1 while loading or after a
    // failure.
    static AsyncRowModel resolve(const AsyncDropdownFields<T> &f, const ThemeData &theme) {
        using Kind = typename AsyncList<T>::Kind;
        AsyncRowModel model =
            AsyncDropdownRowModels::base(f.label, f.state.kind == Kind::loading, f.state.kind == Kind::error, f.hint,
                                         f.enabled, f.onClear != nullptr, f.currentSelection.has_value(), f.fillColor,
                                         f.textColor, f.fontSize, f.maxWidth, f.plainLabel, f.labelWidth, theme);
        if (f.state.kind == Kind::data) {
            for (const T &item : f.state.items) {
                QString text;
                // A given `itemLabel` wins. The fallback is tested at compile time, so a type
                // without `displayText()` still compiles and shows the dash.
                if (f.itemLabel)
                    text = f.itemLabel(item);
                else if constexpr (requires { displayText(item); })
                    text = displayText(item);
                // Only a null string becomes the dash; an empty but non-null one stays empty. An
                // entry is added either way, so that positions match the source list.
                model.items << (text.isNull() ? QStringLiteral("—") : text);
                // The first match wins, and its index is the size less one because its text was
                // just added: in A, B, B with B selected, the result is 1.
                if (model.preselected < 0 && f.isSelected && f.isSelected(item))
                    model.preselected = static_cast<int>(model.items.size()) - 1;
            }
        }
        return model;
    }

    static AsyncDropdownRow *create(AsyncDropdownFields<T> f) {
        const AsyncRowModel model = resolve(f, AppTheme::current());
        // One shared copy serves both callbacks and lives as long as they do, well after `f` is
        // gone.
        auto items = std::make_shared<const std::vector<T>>(f.state.items);
        AsyncDropdownRow::Callbacks callbacks;
        callbacks.onChosen = [items, onChanged = f.onChanged](int index) {
            // Guards the lookup, so an index of -1 or one past the end calls nothing.
            if (onChanged && index >= 0 && static_cast<std::size_t>(index) < items->size())
                onChanged((*items)[static_cast<std::size_t>(index)]);
        };
        callbacks.onClear = f.onClear;
        callbacks.onOpen = f.onOpen;
        // Left empty without a validator, which `validate()` takes as valid.
        if (f.validator) {
            callbacks.validator = [items, validator = f.validator](int index) {
                if (index >= 0 && static_cast<std::size_t>(index) < items->size())
                    return validator((*items)[static_cast<std::size_t>(index)]);
                // An index outside the list stands for no choice: -1 reaches the typed validator
                // as an empty optional.
                return validator(std::nullopt);
            };
        }
        // Created without a parent, so the caller takes ownership or puts it into a layout.
        return new AsyncDropdownRow(model, std::move(callbacks));
    }
};

} // namespace corvane
