#pragma once

#include <QWidget>

class QStackedWidget;

namespace corvane {

class AppContext;
class AppTray;
class AppView;
class LoginView;
class SnackBarOverlay;

// The program's one window, titled "Corvane Local": 1080 x 720 centred on its screen, never
// smaller than 700 x 420. It holds the routes "login" (the initial one) and "app" (the shell,
// a new one at each sign-in), and the messenger of the snack-bar service. Once the shell has
// been opened, closing the window hides it while a system tray holds the program's icon; the
// tray's "Salir" ends the program.
class RootWindow : public QWidget {
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Corvane Local");
    static constexpr QSize kSize{1080, 720};
    static constexpr QSize kMinimumSize{700, 420};

    explicit RootWindow(AppContext &context, QWidget *parent = nullptr);
    ~RootWindow() override;

    // "login" or "app".
    QString route() const;
    void openRoute(const QString &route);
    LoginView *loginView() const { return m_login; }
    // The shell, while the route "app" is shown.
    AppView *appView() const { return m_app; }
    AppTray *tray() const { return m_tray; }
    // Closing hides the window instead of ending the program (on from the first shell on).
    bool preventsClose() const { return m_preventClose; }
    SnackBarOverlay *messenger() const { return m_messenger; }

    // Places the window at its size in the middle of its screen.
    void centre();
    // Brings the window to the front (a second start of the program asks for it).
    void bringToFront();

signals:
    void firstFrameShown();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void openShell();
    void signOut();
    // Removes the tray icon, then closes the window, which ends the program.
    void exitApp();
    // An export that ends while the window is shown reports its status as a message.
    void exportEnded();

    AppContext &m_context;
    QStackedWidget *m_routes;
    LoginView *m_login;
    AppView *m_app = nullptr;
    AppTray *m_tray = nullptr;
    SnackBarOverlay *m_messenger;
    bool m_shown = false;
    bool m_preventClose = false;
    bool m_exiting = false;
    bool m_watchingConnectivity = false;
};

} // namespace corvane
