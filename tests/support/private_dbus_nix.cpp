/*
 * Provides recording fakes of two desktop D-Bus services and a private dbus-daemon to serve them
 * on. The bus is constructed first; serve() then exports a recorder's slots under the service
 * name, and calls arriving there end up in the recorder's public lists. With refuse set, Notify
 * and Inhibit answer with a D-Bus error and record nothing.
 */
#include "support/private_dbus_nix.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QStandardPaths>

namespace corvane::test {

uint RecordingNotificationServer::Notify(const QString &appName, uint replacesId, const QString &,
                                         const QString &summary, const QString &body, const QStringList &actions,
                                         const QVariantMap &hints, int) {
    if (refuse) {
        // sendErrorReply switches the call to a delayed reply, so the 0 returned below is not sent
        // as a second answer.
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("demasiados avisos"));
        return 0;
    }
    // A replacement keeps the caller's id and leaves the counter alone: the first new notice gets
    // 41, replacing it returns 41 again, and the next new one gets 42.
    const uint id = replacesId != 0 ? replacesId : ++m_lastId;
    notices.push_back({appName, replacesId, summary, body, actions, hints, id});
    return id;
}

QString RecordingNotificationServer::GetServerInformation(QString &vendor, QString &version, QString &specVersion) {
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("recording");
}

uint RecordingScreenSaver::Inhibit(const QString &application, const QString &reason) {
    if (refuse) {
        sendErrorReply(QDBusError::NotSupported, QStringLiteral("sin protector de pantalla"));
        return 0;
    }
    const uint cookie = ++m_lastCookie;
    calls.append(QStringLiteral("Inhibit:%1:%2=%3").arg(application, reason).arg(cookie));
    held.append(cookie);
    return cookie;
}

void RecordingScreenSaver::UnInhibit(uint cookie) {
    calls.append(QStringLiteral("UnInhibit:%1").arg(cookie));
    // An unknown cookie is still logged in calls but leaves held as it was.
    held.removeAll(cookie);
}

PrivateBus::PrivateBus() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        return;
    // --nofork keeps the daemon as the direct child, so the destructor's terminate and kill reach
    // it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    // The address arrives as one line on standard output; the wait ends early if the daemon exits
    // or stays silent for five seconds.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    for (const QString &name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }
}

bool PrivateBus::serveObject(QObject *object, const QString &name, const QString &path) {
    const QString connectionName = QStringLiteral("stand-in-%1").arg(m_connections.size() + 1);
    QDBusConnection c = QDBusConnection::connectToBus(m_address, connectionName);
    // Noted even when connecting failed, so the destructor drops that name too and the next
    // connection gets a new number.
    m_connections.append(connectionName);
    // The object is registered before the name is claimed, so a client that sees the name already
    // finds the object.
    return c.isConnected() && c.registerObject(path, object, QDBusConnection::ExportAllSlots) &&
           c.registerService(name);
}

bool PrivateBus::serve(RecordingNotificationServer *server) {
    return serveObject(server, QStringLiteral("org.freedesktop.Notifications"),
                       QStringLiteral("/org/freedesktop/Notifications"));
}

bool PrivateBus::serve(RecordingScreenSaver *saver) {
    return serveObject(saver, QStringLiteral("org.freedesktop.ScreenSaver"),
                       QStringLiteral("/org/freedesktop/ScreenSaver"));
}

} // namespace corvane::test
