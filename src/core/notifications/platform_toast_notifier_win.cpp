#include "core/notifications/platform_toast_notifier.h"

namespace corvane {

namespace {

// Place of the Windows toast facility (WinRT ToastNotificationManager with the settings'
// application identifier, activator GUID and icon). Until it is built, initialisation fails,
// which the program logs as a warning before going on without toasts.
class WindowsToastNotifier : public ToastNotifier {
public:
    QCoro::Task<ToastResult> initialise(const ToastInitSettings &) override {
        co_return ToastResult{false,
                              QStringLiteral("Las notificaciones de Windows no están disponibles en esta versión.")};
    }
    QCoro::Task<ToastResult> show(const Toast &) override {
        co_return ToastResult{false, QStringLiteral("Las notificaciones no están inicializadas.")};
    }
    void setTapHandler(std::function<void()>) override {}
};

} // namespace

std::unique_ptr<ToastNotifier> createPlatformToastNotifier() {
    return std::make_unique<WindowsToastNotifier>();
}

} // namespace corvane
