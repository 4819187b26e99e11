/*
 * Paints an icon and, on a left click, opens a popover whose content comes from a builder
 * function. open() picks the side from the icon's height in its window, and a short timer then
 * shows the panel there. The panel is built on the first opening and kept in m_panel, so later
 * openings recompute only the side.
 */
#include "ui/kit/button_tooltip.h"

#include "core/async/pauses.h"
#include "ui/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace corvane {

ButtonTooltip::ButtonTooltip(ContentBuilder builder, OutlineIcon icon, QWidget *parent, int iconSize)
    : QWidget(parent)
    , m_builder(std::move(builder))
    , m_icon(icon)
    , m_iconSize(iconSize) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool ButtonTooltip::isOpen() const {
    return m_panel && m_panel->isVisible();
}

// The builder runs once, when the panel is first needed; with no builder the panel gets no
// content. isOpen() stays false until the timer fires, unless the panel was already showing.
void ButtonTooltip::open() {
    const QWidget *top = window();
    const int windowHeight = top->height();
    // The position is measured against the top-level window so that it shares a coordinate system
    // with windowHeight.
    const int iconTop = static_cast<int>(std::lround(mapTo(top, QPointF(0, 0)).y()));
    m_direction = PopoverPanel::directionFor(windowHeight, iconTop);
    if (!m_panel) {
        m_panel = new PopoverPanel(this);
        if (m_builder)
            m_panel->setContent(m_builder(*m_panel));
    }
    update();
    QPointer<PopoverPanel> panel = m_panel;
    const auto direction = m_direction;
    // Passing this as context drops the call if the widget dies first, and the QPointer covers a
    // panel deleted on its own.
    QTimer::singleShot(Pauses::scaled(std::chrono::milliseconds(50)), this, [panel, direction] {
        if (panel)
            panel->showAt(direction);
    });
}

void ButtonTooltip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The 2 px inset undoes the 4 px that sizeHint() adds: an icon size of 22 gives a 26 px widget
    // and a 22 px drawing.
    OutlineIcons::paint(painter, QRectF(rect()).adjusted(2, 2, -2, -2), m_icon, AppTheme::current().iconColor);
}

void ButtonTooltip::mouseReleaseEvent(QMouseEvent *event) {
    // A release outside the widget opens nothing, so a press can be cancelled by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        open();
    event->accept();
}

} // namespace corvane
