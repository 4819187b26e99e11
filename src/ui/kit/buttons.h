#pragma once

#include "ui/kit/button_look.h"
#include "ui/kit/kit_button.h"

#include <functional>

namespace corvane {

struct SecondaryButtonOptions {
    std::optional<QColor> backgroudColor{};
    bool enable = true;
    std::optional<QColor> foregroundColor{};
    std::optional<OutlineIcon> icon{};
    bool isLoading = false;
    QString text{};
};

struct FilterButtonOptions {
    std::optional<OutlineIcon> icon{};
    bool isActive = false;
    bool isLoading = false;
    QString text{};
};

struct FloatingButtonOptions {
    bool enabled = true;
    double iconSize = 25;
    QIcon iconWidget{}; // replaces the outline icon when set
    bool selected = false;
    QString toolTip{};
};

// The button factories of the kit. Each call builds a new button from the state passed in;
// a screen passes its current state (busy, enabled, selected) on every rebuild. The look
// functions give what the matching factory draws, for the current theme unless one is given.
class Buttons {
public:
    using Action = std::function<void()>;
    static constexpr double padVDefault = 8;

    static KitButton *buttonPrimary(Action onPressed, const PrimaryButtonOptions &options = {});
    static KitButton *buttonSecundary(Action onPressed, const SecondaryButtonOptions &options = {});
    static KitButton *filterButton1(Action onPressed, const FilterButtonOptions &options = {});
    static KitButton *filterButton2(const QString &option, bool selected, Action onPressed);
    static KitButton *floatingButton(OutlineIcon icon, Action onPressed, const FloatingButtonOptions &options = {});
    static KitButton *iconButtonCard(const QColor &fill, OutlineIcon icon, Action onPressed, const QString &tooltip);

    static PrimaryButtonOptions secondaryOptions(const SecondaryButtonOptions &options, const ThemeData &theme);
    static PrimaryButtonOptions filter1Options(const FilterButtonOptions &options, const ThemeData &theme);
    static PrimaryButtonOptions filter2Options(const QString &option, bool selected, const ThemeData &theme);
    static ButtonLook floatingLook(OutlineIcon icon, bool hasAction, const FloatingButtonOptions &options,
                                   const ThemeData &theme);
    static ButtonLook iconCardLook(const QColor &fill, OutlineIcon icon, const QString &tooltip,
                                   const ThemeData &theme);
};

} // namespace corvane
