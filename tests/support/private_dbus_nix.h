#pragma once

#include <QDBusContext>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace corvane::test {

// A desktop notification service (org.freedesktop.Notifications) that records what it is
// asked to show.
class RecordingNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint id = 0;
    };
    std::vector<Notice> notices;
    bool refuse = false;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    uint m_lastId = 40;
};

// A screen saver service (org.freedesktop.ScreenSaver) that records each hold and release.
class RecordingScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls; // "Inhibit:<application>:<reason>=<cookie>", "UnInhibit:<cookie>"
    QList<uint> held;  // cookies not released yet
    bool refuse = false;

public slots:
    uint Inhibit(const QString &application, const QString &reason);
    void UnInhibit(uint cookie);

private:
    uint m_lastCookie = 700;
};

// A private session bus for one test, so nothing depends on the desktop of the machine.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when dbus-daemon is missing or did not start.
    QString address() const { return m_address; }

    // Serves the stand-in under its well-known name and path on a connection of its own.
    bool serve(RecordingNotificationServer *server);
    bool serve(RecordingScreenSaver *saver);

private:
    bool serveObject(QObject *object, const QString &name, const QString &path);

    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

} // namespace corvane::test
