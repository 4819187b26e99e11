/*
 * Selects the D-Bus notifier, on the environment's session bus, as the platform's facility.
 */
#include "core/notifications/platform_toast_notifier.h"

#include "core/notifications/dbus_toast_notifier_nix.h"

namespace corvane {

std::unique_ptr<ToastNotifier> createPlatformToastNotifier() {
    return std::make_unique<DbusToastNotifier>();
}

} // namespace corvane
