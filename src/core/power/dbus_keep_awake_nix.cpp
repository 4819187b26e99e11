/*
 * Keeps the screen on by holding an inhibition from the desktop's ScreenSaver service. hold()
 * connects when needed and stores the cookie from the Inhibit reply; release() hands that cookie
 * back. Both suspend while waiting, so m_pending and m_releaseWanted carry a release that arrives
 * before the cookie does.
 */
#include "core/power/dbus_keep_awake_nix.h"

#include "core/dbus/dbus_async_call_nix.h"
#include "core/log/app_logger.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

#include <atomic>

namespace corvane {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// A name per instance keeps one object's disconnect from closing another's connection.
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("corvane-keep-awake-%1").arg(++counter);
}

void warn(const QString &message) {
    const QString title = QString::fromUtf8(DbusKeepAwake::logTitle);
    logWarning(message, title, title);
}

} // namespace

DbusKeepAwake::DbusKeepAwake(const QString &busAddress, int callTimeoutMs)
    : m_busAddress(busAddress)
    , m_connectionName(nextConnectionName())
    , m_timeoutMs(callTimeoutMs) {}

DbusKeepAwake::~DbusKeepAwake() {
    if (m_connected)
        QDBusConnection::disconnectFromBus(m_connectionName); // the service drops a holder that left
}

bool DbusKeepAwake::connect() {
    if (m_connected)
        return true;
    const QDBusConnection connection =
        m_busAddress.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)
                               : QDBusConnection::connectToBus(m_busAddress, m_connectionName);
    if (!connection.isConnected()) {
        warn(QStringLiteral("No se pudo mantener la pantalla encendida: no hay bus de sesión D-Bus. ") +
             connection.lastError().message());
        // Forgets the failed connection, so the next hold() can try again under the same name.
        QDBusConnection::disconnectFromBus(m_connectionName);
        return false;
    }
    m_connected = true;
    return true;
}

QCoro::Task<bool> DbusKeepAwake::hold(QString reason) {
    // Already held or being requested: a second Inhibit would bring a second cookie, and only one
    // can be stored.
    if (m_cookie || m_pending)
        co_return true;
    if (!connect())
        co_return false;
    QDBusMessage request = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    request << QString::fromUtf8(appName) << reason;
    m_pending = true;
    // Clears a wish left over from an earlier hold() that failed while a release was waiting.
    m_releaseWanted = false;
    const QDBusMessage reply = co_await dbusCallAsync(QDBusConnection(m_connectionName), request, m_timeoutMs);
    m_pending = false;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        warn(QStringLiteral("No se pudo mantener la pantalla encendida: ") + reply.errorMessage());
        co_return false;
    }
    m_cookie = reply.arguments().constFirst().toUInt();
    // release() ran during the wait and had no cookie to return, so it is returned now and the
    // caller learns that nothing is held.
    if (m_releaseWanted) {
        co_await release();
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> DbusKeepAwake::release() {
    // The cookie is still on its way; hold() finishes the release when it resumes.
    if (m_pending) {
        m_releaseWanted = true;
        co_return;
    }
    if (!m_cookie)
        co_return;
    const uint cookie = *m_cookie;
    // Cleared before the suspension, so a second release() meanwhile finds nothing and does not
    // return the cookie twice.
    m_cookie.reset();
    QDBusMessage request = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    request << cookie;
    const QDBusMessage reply = co_await dbusCallAsync(QDBusConnection(m_connectionName), request, m_timeoutMs);
    // A failure is only logged; the cookie is already forgotten, so a later hold() asks for a new
    // one.
    if (reply.type() != QDBusMessage::ReplyMessage)
        warn(QStringLiteral("No se pudo devolver el control de la pantalla: ") + reply.errorMessage());
}

std::unique_ptr<KeepAwake> KeepAwake::makeForPlatform() {
    return std::make_unique<DbusKeepAwake>();
}

} // namespace corvane
