#pragma once

#include "core/notifications/toast_notifier.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace corvane {

// The program's toast notifications: set up once at start-up, then the toasts of the article
// spreadsheet export. When the system's notification facility cannot be set up, a warning is
// logged and every toast does nothing; no operation fails to its caller.
class AppNotificationsService {
public:
    static constexpr int exportToastId = 1001;
    static constexpr const char *logTitle = "AppNotificationsService";
    static constexpr const char *appName = "Corvane ERP";
    static constexpr const char *appUserModelId = "com.corvane.CorvaneLocal";
    static constexpr const char *activatorGuid = "2b642173-b22e-4750-be0b-095d6cce7213";
    static constexpr const char *assetsFolder = "app_assets";
    static constexpr const char *defaultActionName = "Abrir Notificación";
    static constexpr const char *exportTitle = "Exportando artículos a Excel";
    static constexpr const char *upToDateBody = "All items are up to date";

    // Registers the program with the notification facility once; a later call does nothing.
    // A failure is logged as a warning and leaves the toasts off (a later call tries again).
    static QCoro::Task<void> init();
    static bool isInitialised();

    // The registration settings; prints "Icono de notificación NO encontrado: <path>" to the
    // console when the icon file is missing and goes on with the same path.
    static ToastInitSettings buildWindowsInit();
    // <program folder>/data/app_assets/assets/images/corvane_favicon.ico
    static QString iconPath();

    // Each shows one export toast; true when the facility accepted it.
    static QCoro::Task<bool> showIndeterminateProgress();
    static QCoro::Task<bool> showProgress(const QString &body, int value);
    static QCoro::Task<bool> completeProgress(const std::optional<QString> &body, const QString &title);

    // A toast of the background tasks (ids 1001 to 1003), through the same facility; true when
    // the facility accepted it.
    static QCoro::Task<bool> showTaskToast(Toast toast);

    // What a click on a toast does: nothing.
    static void onNotificationTap();

    // Replaces the facility (made on first use otherwise) and clears the initialised flag.
    static void setNotifierForTests(std::unique_ptr<ToastNotifier> notifier);

private:
    static ToastNotifier &notifier();
    static QCoro::Task<bool> showToast(Toast toast);
};

} // namespace corvane
