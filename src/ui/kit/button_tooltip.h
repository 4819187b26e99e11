#pragma once

#include "ui/kit/outline_icons.h"
#include "ui/kit/popover_panel.h"

#include <QWidget>

#include <functional>

namespace corvane {

// An icon that opens a popover panel with content built by the screen. The builder receives
// the panel (its controller: `hide()` closes it).
class ButtonTooltip : public QWidget {
    Q_OBJECT
public:
    using ContentBuilder = std::function<QWidget *(PopoverPanel &)>;

    ButtonTooltip(ContentBuilder builder, OutlineIcon icon, QWidget *parent = nullptr, int iconSize = 22);

    PopoverPanel *panel() const { return m_panel; }
    PopoverPanel::Direction direction() const { return m_direction; }
    bool isOpen() const;
    // What a tap does: choose the side, then show the panel 50 ms later (pause seam).
    void open();

    QSize sizeHint() const override { return {m_iconSize + 4, m_iconSize + 4}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ContentBuilder m_builder;
    OutlineIcon m_icon;
    int m_iconSize;
    PopoverPanel *m_panel = nullptr;
    PopoverPanel::Direction m_direction = PopoverPanel::Direction::below;
};

} // namespace corvane
