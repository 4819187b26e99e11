#include "core/dbus/dbus_async_call_nix.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace corvane {

QCoro::Task<QDBusMessage> dbusCallAsync(QDBusConnection connection, QDBusMessage message, int timeoutMs) {
    const QDBusPendingCall pending = connection.asyncCall(message, timeoutMs);
    // Owned by the event loop: this coroutine resumes inside the watcher's signal.
    QPointer<QDBusPendingCallWatcher> watcher = new QDBusPendingCallWatcher(pending);
    if (!watcher->isFinished())
        co_await qCoro(watcher.data(), &QDBusPendingCallWatcher::finished);
    const QDBusMessage reply = watcher->reply();
    watcher->deleteLater();
    co_return reply;
}

} // namespace corvane
