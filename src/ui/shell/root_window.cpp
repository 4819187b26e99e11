/*
 * Holds the login screen and the signed-in shell in one stack and decides what closing the window
 * means. The login widget stays for the window's whole life, while the shell is made on entering
 * the route "app" and dropped on leaving it. Two flags steer closeEvent(): m_preventClose turns a
 * close into a hide, and m_exiting overrules it. The window also lends its messenger and its save
 * prompt to services of the context and takes both back in its destructor.
 */
#include "ui/shell/root_window.h"

#include "core/connectivity/network_connectivity.h"
#include "core/log/app_logger.h"
#include "state/app_context.h"
#include "state/export_job.h"
#include "state/login_form.h"
#include "state/snackbar_service.h"
#include "sync/job/start_detached.h"
#include "ui/login/login_view.h"
#include "ui/messages/snack_bar_overlay.h"
#include "ui/shell/app_tray.h"
#include "ui/shell/app_view.h"
#include "ui/shell/export_save_prompt.h"
#include "ui/shell/window_activation.h"
#include "ui/theme/design_scale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

RootWindow::RootWindow(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_routes(new QStackedWidget(this))
    , m_login(new LoginView(context, this))
    , m_messenger(new SnackBarOverlay(this)) {
    setObjectName(QStringLiteral("rootWindow"));
    setWindowTitle(kTitle);
    setMinimumSize(kMinimumSize);
    resize(kSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_routes);
    m_routes->addWidget(m_login);
    connect(m_login, &LoginView::openApp, this, [this] { openRoute(QStringLiteral("app")); });
    DesignScale::instance().follow(this);
    ExportJob &exportJob = context.exportJob();
    // The callback is kept by the export job, so it holds the window through a QPointer, which
    // turns null when the window goes.
    QPointer<QWidget> self(this);
    exportJob.setSaveAsPrompt([self](QString name) { return ExportSavePrompt::ask(self, std::move(name)); });
    connect(&exportJob, &ExportJob::jobEnded, this, &RootWindow::exportEnded);
}

RootWindow::~RootWindow() {
    // The messenger is a child widget and goes with the window, so the service must let go of it
    // first.
    m_context.messages().setMessenger(nullptr);
    m_context.exportJob().setSaveAsPrompt({});
}

void RootWindow::exportEnded() {
    const ExportArtState &state = m_context.exportJob().state();
    if (state.inBackground)
        return; // the toast has told it
    if (ExportJob::endIsFailure(state.status))
        m_context.messages().danger(state.status);
    else
        m_context.messages().success(state.status);
}

QString RootWindow::route() const {
    return m_app && m_routes->currentWidget() == m_app ? QStringLiteral("app") : QStringLiteral("login");
}

void RootWindow::openRoute(const QString &route) {
    if (route == QLatin1String("app")) {
        openShell();
        return;
    }
    // The login page is made current before the shell leaves the stack, so the stack does not
    // choose the next page itself.
    m_routes->setCurrentWidget(m_login);
    // Signing out leaves the login screen as the only page.
    if (m_app) {
        m_routes->removeWidget(m_app);
        m_app->hide();
        m_app->deleteLater();
        // Cleared at once although the widget is deleted later: openShell() then builds a new
        // shell, and route() no longer sees the old one.
        m_app = nullptr;
    }
}

void RootWindow::openShell() {
    if (!m_app) {
        m_app = new AppView(m_context, this);
        m_routes->addWidget(m_app);
        // Queued because signOut() ends by disposing of the shell that sends the signal.
        connect(m_app, &AppView::signOutRequested, this, &RootWindow::signOut, Qt::QueuedConnection);
    }
    m_routes->setCurrentWidget(m_app);
    m_preventClose = true;
    if (!m_tray) {
        m_tray = new AppTray(this);
        connect(m_tray, &AppTray::showRequested, this, &RootWindow::bringToFront);
        // Queued: the menu that runs the action goes with the tray.
        connect(m_tray, &AppTray::exitRequested, this, &RootWindow::exitApp, Qt::QueuedConnection);
    }
    m_tray->init();
    // The connectivity watch keeps the preference isOnline current from the first shell on.
    if (!m_watchingConnectivity) {
        // This flag is not reset on sign-out, so a second sign-in neither binds the preference nor
        // starts the watch again.
        m_watchingConnectivity = true;
        NetworkConnectivity &connectivity = NetworkConnectivity::instance();
        bindOnlinePreference(connectivity);
        startDetached(connectivity.initialise(), QStringLiteral("RootWindow"));
    }
}

void RootWindow::signOut() {
    m_preventClose = true;
    m_context.loginForm().signOut();
    m_login->showCardAfterSignOut();
    openRoute(QStringLiteral("login"));
}

void RootWindow::exitApp() {
    // The icon goes first, and m_exiting is set before close(), because closeEvent() would
    // otherwise hide the window instead of closing it.
    delete m_tray;
    m_tray = nullptr;
    m_exiting = true;
    appLog().info(QStringLiteral("Programa cerrado desde la bandeja del sistema"));
    close();
    QApplication::quit();
}

void RootWindow::closeEvent(QCloseEvent *event) {
    // Without a tray the hidden window could not be brought back: it closes as usual.
    if (!m_exiting && m_preventClose && QSystemTrayIcon::isSystemTrayAvailable()) {
        event->ignore();
        // Marks the export as running behind a hidden window, which keeps exportEnded() from
        // posting a message there; bringToFront() clears the mark.
        m_context.exportJob().setInBackground(true);
        hide();
        return;
    }
    QWidget::closeEvent(event);
    // The tray icon's own window must not keep a program without a window running.
    if (m_preventClose && !m_exiting)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void RootWindow::centre() {
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    resize(kSize);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The offset of the available area is added because a second screen or a task bar can move its
    // origin. With 1920 x 1040 at (0, 0) the window goes to (420, 160).
    move(available.x() + (available.width() - kSize.width()) / 2,
         available.y() + (available.height() - kSize.height()) / 2);
}

void RootWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    show();
    m_context.exportJob().setInBackground(false);
    bringWindowForward(this);
}

void RootWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Hiding to the tray and coming back shows the window again, so the flag keeps start-up to the
    // first show.
    m_shown = true;
    // After the first frame: the messenger is given to the snack-bar service, then start-up runs.
    QTimer::singleShot(0, this, [this] {
        m_context.messages().setMessenger(m_messenger);
        emit firstFrameShown();
    });
}

} // namespace corvane
