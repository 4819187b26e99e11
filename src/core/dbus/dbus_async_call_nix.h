#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

#include <qcoro/qcorotask.h>

namespace corvane {

// Sends a D-Bus method call and waits for its answer without blocking the event loop. The
// answer is the reply or the error message (also the one for a call that timed out).
QCoro::Task<QDBusMessage> dbusCallAsync(QDBusConnection connection, QDBusMessage message, int timeoutMs);

} // namespace corvane
