#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace corvane {

class AppTextLabel;
class BlockedWidget;
class Spinner;

struct CheckBoxOptions {
    QColor activeColor = QColor::fromRgba(0xFFFFC107); // amber
    QString description{};
    bool enable = true;
    bool isLoading = false;
};

// A 30 x 30 check box (corner radius 3) with its label and, with a description, an
// information icon whose tooltip is the description. While loading a small spinner stands in
// place of the box. Blocked when not enabled.
class InputCheckBox : public QWidget {
    Q_OBJECT
public:
    InputCheckBox(std::function<void(bool)> onChanged, const QString &label, bool value,
                  const CheckBoxOptions &options = {}, QWidget *parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);
    QWidget *box() const { return m_box; }
    Spinner *spinner() const { return m_spinner; }
    QWidget *infoIcon() const { return m_info; }
    BlockedWidget *blocker() const { return m_blocker; }
    QColor activeColor() const { return m_options.activeColor; }
    // What a tick does: the new value goes to the callback.
    void toggle();

private:
    std::function<void(bool)> m_onChanged;
    CheckBoxOptions m_options;
    bool m_value;
    QWidget *m_box = nullptr;
    Spinner *m_spinner = nullptr;
    QWidget *m_info = nullptr;
    BlockedWidget *m_blocker = nullptr;
};

} // namespace corvane
