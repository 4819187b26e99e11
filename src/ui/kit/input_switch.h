#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace corvane {

struct SwitchOptions {
    QColor activeColor = QColor::fromRgba(0xFF3B6AC0); // AppColors::actionColor
    QString description{};
    bool isModeDark = false;
    std::function<void(bool)> onChanged{}; // none disables the switch
};

// The colours of a switch in each state.
struct SwitchLook {
    QColor trackOn;
    QColor trackOff;
    QColor thumbOn;
    QColor thumbOff;
    QColor outlineOn;  // transparent: none
    QColor outlineOff; // transparent: none
};

// A label, a switch in a 25-high box scaled by twice the window's width factor (clamped to
// 0.8..1) and, with a description, an information icon; the pieces wrap when narrow.
class InputSwitch : public QWidget {
    Q_OBJECT
public:
    InputSwitch(const QString &label, bool value, const SwitchOptions &options = {}, QWidget *parent = nullptr);

    static SwitchLook lookFor(const SwitchOptions &options, bool dark);
    static double switchScale(double textScale);

    bool value() const { return m_value; }
    void setValue(bool value);
    bool isInteractive() const { return m_options.onChanged != nullptr; }
    QWidget *toggleWidget() const { return m_toggle; }
    QWidget *infoIcon() const { return m_info; }
    void toggle();

private:
    SwitchOptions m_options;
    bool m_value;
    QWidget *m_toggle = nullptr;
    QWidget *m_info = nullptr;
};

} // namespace corvane
