#pragma once

#include <QWidget>

class QStackedWidget;

namespace corvane {

class AppContext;
class LoginView;
class SnackBarOverlay;

// The program's one window, titled "Corvane Local": 1080 x 720 centred on its screen, never
// smaller than 700 x 420. It holds the routes "login" (the initial one) and "app" (the shell,
// an empty page for now), and the messenger of the snack-bar service.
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
    SnackBarOverlay *messenger() const { return m_messenger; }

    // Places the window at its size in the middle of its screen.
    void centre();
    // Brings the window to the front (a second start of the program asks for it).
    void bringToFront();

signals:
    void firstFrameShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_context;
    QStackedWidget *m_routes;
    LoginView *m_login;
    QWidget *m_app;
    SnackBarOverlay *m_messenger;
    bool m_shown = false;
};

} // namespace corvane
