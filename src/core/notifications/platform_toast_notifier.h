#pragma once

#include "core/notifications/toast_notifier.h"

#include <memory>

namespace corvane {

// The notification facility of the system the program was built for.
std::unique_ptr<ToastNotifier> createPlatformToastNotifier();

} // namespace corvane
