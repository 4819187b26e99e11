/*
 * Keeps one width and the text scale derived from it for the whole program, fed by the resize
 * events of followed windows. Both values are stored before scaleChanged goes out, so a slot
 * already reads the new scale.
 */
#include "ui/theme/design_scale.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace corvane {

DesignScale &DesignScale::instance() {
    static DesignScale scale;
    return scale;
}

double DesignScale::clampedScale(double low, double high) {
    return std::clamp(textScale(), low, high);
}

void DesignScale::setWindowWidth(double width) {
    // Zero and negative widths are ignored, so the scale stays positive; a repeated width emits
    // nothing.
    if (width <= 0 || width == m_width)
        return;
    m_width = width;
    m_scale = textScaleForWidth(width);
    emit scaleChanged(m_scale);
}

void DesignScale::follow(QWidget *window) {
    window->installEventFilter(this);
    // The filter sees only later resizes, so the present width is taken at once.
    setWindowWidth(window->width());
}

bool DesignScale::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize) {
        if (auto *widget = qobject_cast<QWidget *>(watched))
            setWindowWidth(widget->width());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace corvane
