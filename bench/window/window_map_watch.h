#pragma once

#include <QByteArray>
#include <QString>

struct xcb_connection_t;

namespace corvane::test {

// Watches an X display for top-level windows being mapped, from the moment it is made, so a
// benchmark learns the instant a window appears from the server's own event instead of by
// polling for it.
class WindowMapWatch {
public:
    explicit WindowMapWatch(const QString &display);
    ~WindowMapWatch();
    WindowMapWatch(const WindowMapWatch &) = delete;
    WindowMapWatch &operator=(const WindowMapWatch &) = delete;

    bool isWatching() const { return m_connection != nullptr; }
    // Blocks until a top-level window named `title` is mapped, or `limitMs` passed (a safety
    // net). True when one was.
    bool waitForMapped(const QByteArray &title, int limitMs);

private:
    QByteArray nameOf(unsigned window);

    xcb_connection_t *m_connection = nullptr;
};

} // namespace corvane::test
