#pragma once

#include <QObject>
#include <QString>

namespace corvane {

// Who is signed in, where: what every session-scoped client (the platform services, the ERP
// facades built from one company's settings rows) is built for.
struct SessionKey {
    QString urlApi;
    QString username;
    qint64 userId = 0;
    qint64 empresaId = 0;
    qint64 sucursalId = 0;

    // The stored session now (Preferences).
    static SessionKey current();
    bool operator==(const SessionKey &) const = default;
};

// The signed-in session as the engines see it. The application owns one and calls changed()
// after a sign-in, a sign-out, a change of branch and a change of the platform address; every
// engine then drops its session-scoped clients, and the next pass builds them anew from the
// stored session. A pass that runs keeps the clients it began with. The engines also compare
// the stored session with the one their clients were built for at the start of each pass, so
// a change nobody announced is not missed either.
class SyncSession : public QObject {
    Q_OBJECT
public:
    explicit SyncSession(QObject *parent = nullptr);

    // Announces a change of session (see above).
    void changed();
    // How many changes were announced.
    quint64 generation() const { return m_generation; }

signals:
    void sessionChanged();

private:
    quint64 m_generation = 0;
};

} // namespace corvane
