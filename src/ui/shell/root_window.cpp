#include "ui/shell/root_window.h"

#include "state/app_context.h"
#include "state/snackbar_service.h"
#include "ui/login/login_view.h"
#include "ui/messages/snack_bar_overlay.h"
#include "ui/shell/window_activation.h"
#include "ui/theme/design_scale.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

RootWindow::RootWindow(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_routes(new QStackedWidget(this))
    , m_login(new LoginView(context, this))
    , m_app(new QWidget(this))
    , m_messenger(new SnackBarOverlay(this)) {
    setObjectName(QStringLiteral("rootWindow"));
    setWindowTitle(kTitle);
    setMinimumSize(kMinimumSize);
    resize(kSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_routes);
    m_app->setObjectName(QStringLiteral("appView"));
    // The shell's pages come later; until then the route says where the user is.
    auto *appLayout = new QVBoxLayout(m_app);
    auto *signedIn = new QLabel(QStringLiteral("Sesión iniciada"), m_app);
    signedIn->setObjectName(QStringLiteral("signedInNote"));
    signedIn->setAlignment(Qt::AlignCenter);
    appLayout->addWidget(signedIn);
    m_routes->addWidget(m_login);
    m_routes->addWidget(m_app);
    connect(m_login, &LoginView::openApp, this, [this] { openRoute(QStringLiteral("app")); });
    DesignScale::instance().follow(this);
}

RootWindow::~RootWindow() {
    m_context.messages().setMessenger(nullptr);
}

QString RootWindow::route() const {
    return m_routes->currentWidget() == m_app ? QStringLiteral("app") : QStringLiteral("login");
}

void RootWindow::openRoute(const QString &route) {
    m_routes->setCurrentWidget(route == QLatin1String("app") ? m_app : static_cast<QWidget *>(m_login));
}

void RootWindow::centre() {
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    resize(kSize);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    move(available.x() + (available.width() - kSize.width()) / 2,
         available.y() + (available.height() - kSize.height()) / 2);
}

void RootWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    show();
    bringWindowForward(this);
}

void RootWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // After the first frame: the messenger is given to the snack-bar service, then start-up runs.
    QTimer::singleShot(0, this, [this] {
        m_context.messages().setMessenger(m_messenger);
        emit firstFrameShown();
    });
}

} // namespace corvane
