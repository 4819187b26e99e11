/*
 * Sends the program's toasts through one process-wide ToastNotifier and keeps its failures away
 * from callers. init() must succeed first: it registers the settings and tap handler and sets the
 * shared flag that showToast checks. The public show methods build or pass on a Toast and end in
 * showToast, which logs a refusal and returns false. The export toasts share one id, so each can
 * replace the one before it.
 */
#include "core/notifications/app_notifications_service.h"

#include "core/log/app_logger.h"
#include "core/notifications/platform_toast_notifier.h"
#include "core/paths/app_paths.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace corvane {

namespace {

struct State {
    std::unique_ptr<ToastNotifier> notifier;
    bool initialised = false;
};

State &state() {
    // Built on first use, so no static initialisation order matters; the static methods all share
    // it.
    static State s;
    return s;
}

const QString &title() {
    static const QString t = QString::fromUtf8(AppNotificationsService::logTitle);
    return t;
}

} // namespace

ToastNotifier &AppNotificationsService::notifier() {
    State &s = state();
    // Also runs after setNotifierForTests was given null, which brings the platform's facility
    // back.
    if (!s.notifier)
        s.notifier = createPlatformToastNotifier();
    return *s.notifier;
}

void AppNotificationsService::setNotifierForTests(std::unique_ptr<ToastNotifier> notifier) {
    // Destroys the previous facility at once, so no call on it may still be suspended.
    state().notifier = std::move(notifier);
    // The new facility has not been registered, so toasts stay off until init() runs again.
    state().initialised = false;
}

bool AppNotificationsService::isInitialised() {
    return state().initialised;
}

QString AppNotificationsService::iconPath() {
    return QDir::toNativeSeparators(
        QDir(AppPaths::baseDir())
            .filePath(
                QStringLiteral("data/%1/assets/images/corvane_favicon.ico").arg(QString::fromUtf8(assetsFolder))));
}

ToastInitSettings AppNotificationsService::buildWindowsInit() {
    ToastInitSettings settings;
    settings.appName = QString::fromUtf8(appName);
    settings.appUserModelId = QString::fromUtf8(appUserModelId);
    settings.guid = QString::fromUtf8(activatorGuid);
    settings.iconPath = iconPath();
    settings.defaultActionName = QString::fromUtf8(defaultActionName);
    if (!QFileInfo::exists(settings.iconPath))
        qWarning().noquote() << QStringLiteral("Icono de notificación NO encontrado: ") + settings.iconPath;
    return settings;
}

QCoro::Task<void> AppNotificationsService::init() {
    if (state().initialised)
        co_return;
    const ToastInitSettings settings = buildWindowsInit();
    ToastNotifier &facility = notifier();
    // Set before registration, so the handler is in place once the facility can report clicks.
    facility.setTapHandler(&AppNotificationsService::onNotificationTap);
    const ToastResult result = co_await facility.initialise(settings);
    if (!result.ok) {
        logWarning(QStringLiteral("No se pudieron activar las notificaciones; el programa sigue sin ellas. ") +
                       result.error,
                   title(), title());
        co_return;
    }
    // Reached only on success; after a failure the flag stays false and the next init() tries
    // again.
    state().initialised = true;
}

// Taken by value: the facility gets a reference, and the coroutine's own copy lives until show()
// has finished.
QCoro::Task<bool> AppNotificationsService::showToast(Toast toast) {
    if (!state().initialised)
        co_return false; // no facility: toasts do nothing
    const ToastResult result = co_await notifier().show(toast);
    if (!result.ok)
        logWarning(QStringLiteral("No se pudo mostrar la notificación \"%1\": %2").arg(toast.title, result.error),
                   title(), title());
    co_return result.ok;
}

QCoro::Task<bool> AppNotificationsService::showTaskToast(Toast toast) {
    const bool shown = co_await showToast(std::move(toast));
    co_return shown;
}

QCoro::Task<bool> AppNotificationsService::showIndeterminateProgress() {
    Toast toast;
    toast.id = exportToastId;
    toast.title = QString::fromUtf8(exportTitle);
    toast.body = QStringLiteral("Preparando exportación...");
    toast.progress = ToastProgress{true, 0, 100, QStringLiteral("sync_indeterminate_channel")};
    const bool shown = co_await showToast(std::move(toast));
    co_return shown;
}

QCoro::Task<bool> AppNotificationsService::showProgress(const QString &body, int value) {
    Toast toast;
    toast.id = exportToastId;
    toast.title = QString::fromUtf8(exportTitle);
    toast.body = body;
    // The value is held within 0 to 100: 130 is shown as 100 and -5 as 0.
    toast.progress = ToastProgress{false, std::clamp(value, 0, 100), 100, QStringLiteral("sync_progress_channel")};
    const bool shown = co_await showToast(std::move(toast));
    co_return shown;
}

QCoro::Task<bool> AppNotificationsService::completeProgress(const std::optional<QString> &body, const QString &title) {
    Toast toast;
    toast.id = exportToastId;
    toast.title = title;
    // Only a missing body gets the default text; an empty one is shown as given. With no progress
    // set, this toast takes the place of the progress one.
    toast.body = body ? *body : QString::fromUtf8(upToDateBody);
    const bool shown = co_await showToast(std::move(toast));
    co_return shown;
}

void AppNotificationsService::onNotificationTap() {}

} // namespace corvane
