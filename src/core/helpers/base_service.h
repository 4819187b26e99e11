#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace corvane {

// Base of the data services that need the signed-in session. The session is read once, at
// construction, from the preferences (stored value or fallback); a later change of the
// preferences reaches a service only through a new object. Listeners subscribe to changed().
class BaseService : public QObject {
    Q_OBJECT
public:
    // Preferences must have been initialised.
    explicit BaseService(QObject *parent = nullptr);

    qint64 empresaId() const { return m_empresaId; }
    qint64 sucursalId() const { return m_sucursalId; }
    QString username() const { return m_username; }
    // The platform token in its stored form (callers that send it decipher it first).
    QString token() const { return m_token; }
    QDateTime fechaExpiracionToken() const { return m_fechaExpiracionToken; }

signals:
    void changed();

protected:
    // Tells every listener that the service's state changed.
    void notifyListeners() { emit changed(); }

    qint64 m_empresaId = 0;
    qint64 m_sucursalId = 0;
    QString m_username;
    QString m_token;
    QDateTime m_fechaExpiracionToken;
};

} // namespace corvane
