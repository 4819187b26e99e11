#pragma once

#include <QObject>

#include <memory>

namespace corvane {

class AppContext;
class RootWindow;
class SingleInstance;

// The program after the single-instance check: the application state, the window and the
// start-up wiring that runs once after the window's first frame. Owns them for the life of
// the program and closes the stores when the application quits.
class AppStart : public QObject {
    Q_OBJECT

public:
    // Makes the state and the window with the stored theme, shows the window (centred at its
    // size) and, after its first frame, sets up the notifications and runs the start-up.
    // Hand-overs of later starts bring the window to the front.
    explicit AppStart(SingleInstance &instance, QObject *parent = nullptr);
    ~AppStart() override;

    AppContext &context() { return *m_context; }
    RootWindow &window() { return *m_window; }

private:
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<RootWindow> m_window;
    bool m_shutDown = false;
};

} // namespace corvane
