/*
 * Opens an X connection of its own, asks the root window for substructure events and then matches
 * the name of each mapped window against a title. The constructor keeps the connection only if
 * every step succeeded, so a null m_connection means nothing is watched. waitForMapped takes
 * events off the queue and asks nameOf for each mapped window's name over the same connection.
 */
#include "window_map_watch.h"

#include <QDeadlineTimer>

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace corvane::test {

WindowMapWatch::WindowMapWatch(const QString &display) {
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked request and xcb_request_check make a round trip, so the server has already
    // registered the event mask when the constructor returns; a window mapped after that is
    // reported.
    xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(connection, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
        std::free(error);
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
}

WindowMapWatch::~WindowMapWatch() {
    if (m_connection)
        xcb_disconnect(m_connection);
}

QByteArray WindowMapWatch::nameOf(unsigned window) {
    xcb_get_property_cookie_t cookie =
        xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    if (!reply)
        return {};
    const QByteArray name(static_cast<const char *>(xcb_get_property_value(reply)),
                          xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

bool WindowMapWatch::waitForMapped(const QByteArray &title, int limitMs) {
    if (!m_connection)
        return false;
    QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired()) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            // The top bit of response_type marks events sent by another client and is masked off
            // before the comparison.
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t *>(event)->window : 0;
            std::free(event);
            if (mapped && nameOf(window) == title)
                return true;
        }
        if (xcb_connection_has_error(m_connection))
            return false;
        // Sleeps only once the queue is empty, because events that xcb has already read no longer
        // make the descriptor readable. The minimum of 1 ms keeps a timeout of zero or below out
        // of poll.
        pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&fd, 1, int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return false;
}

} // namespace corvane::test
