/*
 * Raises the window, then asks the toolkit to activate it.
 */
#include "ui/shell/window_activation.h"

#include <QWidget>

namespace corvane {

void bringWindowForward(QWidget *window) {
    window->raise();
    window->activateWindow();
}

} // namespace corvane
