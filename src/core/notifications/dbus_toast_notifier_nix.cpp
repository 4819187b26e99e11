/*
 * Shows toasts by calling the desktop's notification service over a private, named D-Bus
 * connection. initialise() opens the connection, probes the service and subscribes to clicks;
 * show() refuses to run until that has succeeded. Each Notify reply gives the service's id, which
 * m_serviceIds keeps for replacing the toast later and for recognising clicks on it.
 */
#include "core/notifications/dbus_toast_notifier_nix.h"

#include "core/dbus/dbus_async_call_nix.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <QVariantMap>

#include <atomic>

namespace corvane {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// Every instance needs its own name: Qt hands back the existing connection for a name in use, and
// one instance's destructor would then cut off another.
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("corvane-toasts-%1").arg(++counter);
}

} // namespace

DbusToastNotifier::DbusToastNotifier(const QString &busAddress, int callTimeoutMs)
    : m_busAddress(busAddress)
    , m_connectionName(nextConnectionName())
    , m_timeoutMs(callTimeoutMs) {}

DbusToastNotifier::~DbusToastNotifier() {
    if (m_connected)
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QCoro::Task<ToastResult> DbusToastNotifier::initialise(const ToastInitSettings &settings) {
    // A retry after the service failed to answer reuses the open connection.
    if (!m_connected) {
        const QDBusConnection connection =
            m_busAddress.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)
                                   : QDBusConnection::connectToBus(m_busAddress, m_connectionName);
        m_connected = true; // the named connection exists (even a failed one) until disconnectFromBus
        if (!connection.isConnected()) {
            // Read before the disconnect. Dropping the name lets a later call connect afresh
            // instead of getting the failed connection back.
            const QString reason = connection.lastError().message();
            QDBusConnection::disconnectFromBus(m_connectionName);
            m_connected = false;
            co_return ToastResult{false,
                                  QStringLiteral("No hay bus de sesión D-Bus para las notificaciones: ") + reason};
        }
    }
    QDBusConnection connection(m_connectionName);
    // A harmless query used as a probe: it shows whether a service answers without displaying
    // anything.
    const QDBusMessage request =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetServerInformation"));
    const QDBusMessage reply = co_await dbusCallAsync(connection, request, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        co_return ToastResult{false,
                              QStringLiteral("El servicio de notificaciones del escritorio no está disponible: ") +
                                  reply.errorMessage()};
    }
    // Read after the suspension, so the caller must keep `settings` alive until the task ends.
    m_settings = settings;
    // Subscribed once only; a second connect would run the slot twice per click.
    if (!m_ready) {
        connection.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                           SLOT(onActionInvoked(uint, QString)));
    }
    m_ready = true;
    co_return ToastResult{true, {}};
}

// `toast` is read again after the reply, so it must outlive the task.
QCoro::Task<ToastResult> DbusToastNotifier::show(const Toast &toast) {
    if (!m_ready)
        co_return ToastResult{false, QStringLiteral("Las notificaciones no están inicializadas.")};

    QVariantMap hints;
    if (toast.progress) {
        // The notification specification types urgency as a byte, hence uchar and not int.
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(0))); // low importance
        if (!toast.progress->indeterminate && toast.progress->maximum > 0)
            hints.insert(QStringLiteral("value"), toast.progress->value * 100 / toast.progress->maximum);
        if (!toast.progress->channelId.isEmpty())
            hints.insert(QStringLiteral("category"), QStringLiteral("transfer"));
    }
    const QString icon = QFileInfo::exists(m_settings.iconPath) ? m_settings.iconPath : QString();
    QStringList actions;
    if (!m_settings.defaultActionName.isEmpty())
        actions << QStringLiteral("default") << m_settings.defaultActionName;

    QDBusMessage request = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The order and types follow Notify's signature. The second argument is the id to replace, 0
    // for a new toast: if the first toast 1001 gets id 7, the next one sends 7. The final -1
    // leaves the display time to the service.
    request << m_settings.appName << serviceIdFor(toast.id) << icon << toast.title << toast.body << actions << hints
            << int(-1);
    const QDBusConnection connection(m_connectionName);
    const QDBusMessage reply = co_await dbusCallAsync(connection, request, m_timeoutMs);
    // The argument check guards constFirst() below, which needs a non-empty list.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        co_return ToastResult{false, QStringLiteral("El servicio de notificaciones rechazó el aviso: ") +
                                         reply.errorMessage()};
    }
    m_serviceIds.insert(toast.id, reply.arguments().constFirst().toUInt());
    co_return ToastResult{true, {}};
}

void DbusToastNotifier::onActionInvoked(uint id, const QString &) {
    // The signal can concern other programs' notifications, so only ids held here count. Whatever
    // the action key, the handler runs.
    for (auto it = m_serviceIds.cbegin(); it != m_serviceIds.cend(); ++it) {
        if (it.value() == id && m_tapHandler) {
            m_tapHandler();
            // Leaves at once, so the iterator is not used after the handler, which might show
            // another toast.
            return;
        }
    }
}

} // namespace corvane
