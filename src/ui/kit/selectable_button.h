#pragma once

#include "ui/kit/outline_icons.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace corvane {

// A tab-strip button (the settings page's tabs): selected = fill 0xFFC0EE68, text 0xFF1E345C,
// corner radius 6 and a raised shadow; unselected = no fill, grey 0xFF616161 text, radius 4.
class SelectableButton : public QAbstractButton {
    Q_OBJECT
public:
    SelectableButton(bool selected, std::function<void()> onPressed, const QString &text,
                     std::optional<OutlineIcon> icon = std::nullopt, QWidget *parent = nullptr);

    // A rebuild with another flag updates the interaction state.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QColor textColor() const;
    QColor fillColor() const;
    double radius() const { return m_selected ? 6 : 4; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
    std::function<void()> m_onPressed;
    std::optional<OutlineIcon> m_icon;
};

} // namespace corvane
