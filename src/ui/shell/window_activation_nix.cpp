/*
 * Raises and activates a window through the toolkit, then repeats both requests directly to the X
 * server when there is one.
 */
#include "ui/shell/window_activation.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace corvane {

void bringWindowForward(QWidget *window) {
    window->raise();
    window->activateWindow();
    // Null on other platforms such as Wayland, where the toolkit calls above must do.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(window->winId());
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

} // namespace corvane
