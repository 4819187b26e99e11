#pragma once

#include "ui/kit/choice_dropdown.h"
#include "ui/kit/display_text.h"
#include "ui/theme/app_theme.h"

#include <functional>
#include <vector>

namespace corvane {

// The two menus over a fixed list of values.
class CustomDropdowns {
public:
    // A form field whose floating label is always "Registrado"; entries at 12 points, menu
    // 220 high, filled (#36343B dark, the card colour light), white 1.2 px outlines with radius
    // 10, focused 1.6 px in the primary colour. It never fails validation.
    static DropdownLook customLook(bool dark);
    // A 120 x 30 menu without label: the given fill, hover the fill darkened by 0.03,
    // transparent outlines with radius 10, entries at 12.5 points, arrows lifted 8 px.
    static DropdownLook menuLook(const QColor &fill);

    template <typename T>
    static ChoiceDropdown *dropdownCustom(std::vector<T> items, const T &initial,
                                          std::function<void(const T &)> onChanged);
    template <typename T>
    static ChoiceDropdown *dropdownMenuCustom(const QColor &fill, const T &initial,
                                              std::function<void(const T &)> onSelected, std::vector<T> items);

private:
    template <typename T>
    static ChoiceDropdown *build(const DropdownLook &look, std::vector<T> items, const T &initial,
                                 std::function<void(const T &)> callback);
};

template <typename T>
ChoiceDropdown *CustomDropdowns::build(const DropdownLook &look, std::vector<T> items, const T &initial,
                                       std::function<void(const T &)> callback) {
    auto *dropdown = new ChoiceDropdown(look);
    QStringList texts;
    int current = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        texts << displayText(items[i]);
        if (current < 0 && items[i] == initial)
            current = static_cast<int>(i);
    }
    dropdown->setItems(texts);
    dropdown->setCurrentIndex(current);
    QObject::connect(dropdown, &ChoiceDropdown::activated, dropdown,
                     [items = std::move(items), callback = std::move(callback)](int index) {
                         if (callback && index >= 0 && static_cast<std::size_t>(index) < items.size())
                             callback(items[static_cast<std::size_t>(index)]);
                     });
    return dropdown;
}

template <typename T>
ChoiceDropdown *CustomDropdowns::dropdownCustom(std::vector<T> items, const T &initial,
                                                std::function<void(const T &)> onChanged) {
    return build(customLook(AppTheme::isDark()), std::move(items), initial, std::move(onChanged));
}

template <typename T>
ChoiceDropdown *CustomDropdowns::dropdownMenuCustom(const QColor &fill, const T &initial,
                                                    std::function<void(const T &)> onSelected, std::vector<T> items) {
    auto *dropdown = build(menuLook(fill), std::move(items), initial, std::move(onSelected));
    dropdown->setFixedSize(120, 30);
    return dropdown;
}

} // namespace corvane
